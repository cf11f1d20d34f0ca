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

# A Windows 98 machine: the virtual device holds an older board and carries
# the driver's board behind it.
export ZIVRA_WINDOWS=98
printf '[Vxd95]\nBoard0=TX3000 2A0 10\nBoard1=ACB1\n' >> "$root/c/WINDOWS/kernel.ini"
out=$("$tool" 2>&1) || fail "listing on 98 exits with $?"
grep -q 'Windows 98: the boards of the virtual device' <<<"$out" || fail "listing on 98 names no device"
grep -q 'string 0: "engine0 TX3000 2A0 10"' <<<"$out" || fail "listing on 98 lacks the older board"
grep -q 'engine ENGINE0, board type 1, I/O base 0x2A0, IRQ 10' <<<"$out" || fail "listing on 98 lacks its record"
grep -q '8 address units a byte' <<<"$out" || fail "listing on 98 lacks the older board's units"
grep -q 'memory: bank 1 0x40000 words at 0x00000000' <<<"$out" || fail "listing on 98 lacks its memory"
grep -q 'string 1: "engine1 TX3090 12D 59"' <<<"$out" || fail "listing on 98 lacks the driver's board"
out=$("$tool" engine1 56 2>&1) || fail "command 56 on 98 exits with $?"
grep -q 'board 1 command 56: status 0x00000000' <<<"$out" || fail "command 56 on 98 status"
out=$("$tool" engine0 56 2>&1) && fail "a command on the older board succeeds"
grep -q 'board OS: status 0x40003002' <<<"$out" || fail "older board's OS status"
echo "acbinfo: all checks passed"
