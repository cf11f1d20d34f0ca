#!/bin/bash
# aspicmd against the simulated bus: a TX3090 whose OS serves the primitives,
# with a SCSI target at id 2 behind its SCSI primitive. Each run loads the
# board for pass-through (its own process has its own board).
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../../../examples/board
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
dir=$root/c/ACB/BIN
mkdir -p "$dir" "$root/c/WINDOWS"
"$bin/coffwrite" os "$dir/ACBOS.OUT" 0x0305 >/dev/null
for object in TIMER.O CLOCK.O SCSI.O BPLOG.O; do "$bin/coffwrite" primitive "$dir/$object" 017A >/dev/null; done
cp "$example/bpdriver.dat" "$dir/bpdriver.dat"
printf '[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\n' > "$root/c/WINDOWS/Zivra200.ini"
# The target's data: the bytes 0 to 255, over and over.
for i in $(seq 0 15); do printf "$(printf '\\%03o' $(seq 0 255))"; done > "$root/data.bin"
{
  printf '[Slot1]\nVector=59\nPromKind=0\nOs=1\nPrimitives=1\nInfoFlags=0x1000\n'
  printf 'ScsiTarget=2\nScsiInquiry=ACME,FLATBED 9000,2.10\nScsiData=%s\n' "$root/data.bin"
} > "$root/c/WINDOWS/kernel.ini"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

out=$("$bin/aspicmd" inquiry 2>&1) || fail "inquiry exits with $?"
grep -qF 'open: status 0 (success)' <<<"$out" || fail "open"
grep -qF 'inquiry: status 0x00000000 (success)' <<<"$out" || fail "inquiry status"
grep -qF 'device type 6, vendor "ACME    ", product "FLATBED 9000    ", revision "2.10"' <<<"$out" || fail "inquiry text"
grep -qF 'OPEN ENGINE1' "$dir/TrnAspi.scr" || fail "the script opens ENGINE1"
grep -qF 'Errors encountered during diagnostics: 0' "$dir/TrnAspi.log" || fail "the loader's display file"

out=$("$bin/aspicmd" -e ENGINE1 -c tur 2>&1) || fail "tur exits with $?"
grep -qF 'tur: status 0x00000000 (success)' <<<"$out" || fail "tur status"
grep -qF 'close: status 0 (success)' <<<"$out" || fail "close"

out=$("$bin/aspicmd" read10 1001 2>&1) || fail "read10 exits with $?"
grep -qF 'data (1001 bytes):' <<<"$out" || fail "read10 length"
grep -qF '0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................' <<<"$out" || fail "read10 first row"
grep -qE '^03E0: E0 E1 E2 E3 E4 E5 E6 E7 E8 +\.\.\.\.\.\.\.\.\.$' <<<"$out" || fail "read10 last row"

printf 'firmware' > "$root/block.bin"
out=$("$bin/aspicmd" cdb 3B 02 00 00 00 00 00 00 08 00 -out "$root/block.bin" 2>&1) || fail "write buffer exits with $?"
grep -qF 'cdb: status 0x00000000 (success)' <<<"$out" || fail "write buffer status"

# READ(10) of data type 1: a check condition with its sense.
out=$("$bin/aspicmd" cdb 28 00 01 00 00 00 00 00 10 00 -in 16 2>&1) && fail "a check condition succeeds"
grep -qF 'cdb: status 0x300A1009' <<<"$out" || fail "check condition status"
grep -qF 'sense: key 0x5, code 0x24, qualifier 0x00' <<<"$out" || fail "check condition sense"

out=$("$bin/aspicmd" -e ENGINE7 tur 2>&1) && fail "an engine without a board succeeds"
grep -qF 'open: status -169 (the board loader failed)' <<<"$out" || fail "loader failure"
out=$("$bin/aspicmd" cdb 00 00 00 00 00 00 00 00 00 00 00 2>&1) && fail "an 11-byte CDB succeeds"
grep -qF 'cdb: status 0xFFFFFFE8 (bad parameter)' <<<"$out" || fail "11-byte CDB"
"$bin/aspicmd" read10 65536 >/dev/null 2>&1
[ $? -eq 2 ] || fail "usage exit code"

# A Windows 98 machine whose only board, engine0, is the driver's board
# behind the virtual device: without a name the pass-through takes ENGINE0.
export ZIVRA_WINDOWS=98
printf '[Vxd95]\nBoard0=ACB1\n' >> "$root/c/WINDOWS/kernel.ini"
out=$("$bin/aspicmd" tur 2>&1) || fail "tur on 98 exits with $?"
grep -qF 'tur: status 0x00000000 (success)' <<<"$out" || fail "tur on 98"
grep -qF 'OPEN ENGINE0' "$dir/TrnAspi.scr" || fail "the script on 98 opens ENGINE0"
# A board the driver does not have, named in the virtual device's section:
# "Board does not exist", as on NT, and no call into a missing device.
sed -i 's/^Board0=ACB1$/Board0=ACB9/' "$root/c/WINDOWS/kernel.ini"
out=$("$bin/aspicmd" inquiry 2>&1) && fail "inquiry through a board that does not exist succeeds"
grep -qF 'Host Error: Board does not exist (0x4000300e)' "$dir/TrnAspi.log" || fail "no 'Board does not exist' for a board that does not exist"
unset ZIVRA_WINDOWS

# The target's data must be a regular file of a bounded size: a folder or
# /dev/zero is refused with a clear error when the board is set up.
for data in "$root" /dev/zero; do
  sed -i "s|^ScsiData=.*|ScsiData=$data|" "$root/c/WINDOWS/kernel.ini"
  out=$(timeout 120 "$bin/aspicmd" tur 2>&1)
  [ $? -ne 124 ] || fail "ScsiData=$data reads for ever"
  grep -qF "ScsiData \"$data\" is no regular file" <<<"$out" || fail "no clear error for ScsiData=$data"
done
echo "aspicmd: all checks passed"
