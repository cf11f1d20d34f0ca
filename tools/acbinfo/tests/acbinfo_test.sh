#!/bin/bash
# acbinfo against the simulated bus: one board with the board OS stand-in.
# Lists the board, runs the board-information command 56, and refuses an
# engine no string names.
set -u
tool=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS"
printf '[Slot1]\nModel=acb\nVector=59\nPromKind=0\nOs=1\n' > "$root/c/WINDOWS/kernel.ini"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

out=$("$tool" 2>&1) || fail "listing exits with $?"
grep -q 'string 0: "engine1 TX3090 12D 59"' <<<"$out" || fail "listing lacks the string"
grep -q 'engine ENGINE1, board type 11, I/O base 0x12D, IRQ 59' <<<"$out" || fail "listing lacks the record"
grep -q 'memory: bank 1 0x1000000 words at 0x00100000' <<<"$out" || fail "listing lacks the memory figures"

out=$("$tool" engine1 56 2>&1) || fail "command 56 exits with $?"
grep -q 'board 1 command 56: status 0x00000000' <<<"$out" || fail "command 56 status"
grep -q '0000: 0B 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00' <<<"$out" || fail "command 56 answer"  # type; memory at 8 (+16)

out=$("$tool" engine7 56 2>&1) && fail "an unknown engine succeeds"
grep -q 'open engine7: status 0x40001001' <<<"$out" || fail "unknown engine status"

out=$("$tool" engine1 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
echo "acbinfo: all checks passed"
