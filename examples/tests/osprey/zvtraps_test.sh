#!/bin/bash
# zvtraps as a person runs it: before and after registering the trap server,
# the list of the built-in traps, a set saved in "Default traps.cts" and read
# back by the next run, and what it refuses.
set -u
tool=$1
regsvr32=$2
bin=$(dirname "$tool")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }

out=$("$tool" 2>&1); [ $? -eq 1 ] || fail "an unregistered server does not exit with 1"
has "register OspreyTraps.dll"

out=$("$regsvr32" "$bin/OspreyTraps.dll" 2>&1) || fail "regsvr32 exits with $?"

out=$("$tool" 2>&1) || fail "the list exits with $?"
has "^0x2FFDA +PaperJam +Paper Jam +8 +0 +0x1a +0 +0 +1  Clear the paper jam, then reinsert paper$"
has "^0x2FED9 +FoldedCorner +Missing Corner +16 +2 +0x17 +1 +3 +1  A folded or missing corner"
has "^0x2FDA4 +PaperTooLong +- +2 +0 "  # no trap of its own: the unknown trap's numbers, no name
[ "$(grep -c '^0x' <<<"$out")" -eq 18 ] || fail "the list has not 18 traps"
cts="$root/c/WINDOWS/Default traps.cts"
[ -f "$cts" ] || fail "the first run wrote no \"Default traps.cts\""

out=$("$tool" set PaperJam action 2 2>&1) || fail "set exits with $?"
has "set: 0x2FFDA field 1 = 2, saved"
grep -q "^Trap-PaperJam=2" "$cts" || fail "the profile keeps no Trap-PaperJam=2"
out=$("$tool" set 0x2FD9D 2 33 2>&1) || fail "set by id exits with $?"
grep -q "^Trap-BlankPage=33" "$cts" || fail "the profile keeps no BlankPage threshold 33"
out=$("$tool" 2>&1) || fail "the second list exits with $?"
has "^0x2FFDA +PaperJam +Paper Jam +2 "
has "^0x2FD9D +BlankPage +Blank Page +1 +33 "

out=$("$tool" set PaperTooLong 1 4 2>&1); [ $? -eq 3 ] || fail "a trap without its own entry is not refused"
has "status -25"
out=$("$tool" set Nothing 1 4 2>&1); [ $? -eq 2 ] || fail "an unknown trap is not refused"
out=$("$tool" set PaperJam 3 4 2>&1); [ $? -eq 2 ] || fail "field 3 is not refused"
out=$("$tool" set PaperJam 1 many 2>&1); [ $? -eq 2 ] || fail "a value that is no number is not refused"
out=$("$tool" list 2>&1); [ $? -eq 2 ] || fail "a wrong command line is not refused"
# Two operators at once, 50 sets each: a save merges what its run changed
# into the file as it is then, so neither run's values are lost.
for i in $(seq 1 50); do "$tool" set PaperJam action $((i % 16 + 1)) > /dev/null || echo "jam $i" >> "$root/failed"; done &
jam=$!
for i in $(seq 1 50); do "$tool" set BlankPage threshold "$i" > /dev/null || echo "blank $i" >> "$root/failed"; done
wait "$jam"
[ ! -f "$root/failed" ] || { out=$(cat "$root/failed"); fail "sets failed while another run saved"; }
grep -q "^Trap-PaperJam=$((50 % 16 + 1))"$'\r'"\?\$" "$cts" || { out=$(cat "$cts"); fail "the last PaperJam action is lost"; }
grep -q "^Trap-BlankPage=50"$'\r'"\?\$" "$cts" || { out=$(cat "$cts"); fail "the last BlankPage threshold is lost"; }

# A save that cannot be written fails with its status and leaves what is
# there as it was: a read-only profile.
before=$(sha256sum < "$cts")
chmod a-w "$cts"
out=$("$tool" set PaperJam action 5 2>&1); [ $? -eq 3 ] || fail "a save onto a read-only profile does not fail"
has "status -13: "
[ "$(sha256sum < "$cts")" = "$before" ] || fail "the read-only profile changed"
chmod u+w "$cts"
# What is no profile in its place (a folder, /dev/zero, a FIFO) is named
# with what it is, before the server reads or saves it, and stays as it was.
mv "$cts" "$root/kept.cts"
mkdir "$cts"
out=$("$tool" set PaperJam action 5 2>&1); [ $? -eq 1 ] || fail "a save onto a folder does not fail"
has "Default traps.cts: is a folder, not a trap profile"
[ -d "$cts" ] && [ -z "$(ls -A "$cts")" ] || fail "the folder in the profile's place changed"
rmdir "$cts"
ln -s /dev/zero "$cts"
out=$(timeout 20 "$tool" set PaperJam action 5 2>&1); [ $? -eq 1 ] || fail "a save onto /dev/zero does not fail at once"
has "Default traps.cts: is a device, not a trap profile"
[ -L "$cts" ] || fail "the link to /dev/zero was replaced"
rm "$cts"
mkfifo "$cts"
out=$(timeout 20 "$tool" 2>&1); [ $? -eq 1 ] || fail "a FIFO in the profile's place is listed as the defaults"
has "Default traps.cts: is a FIFO \\(a named pipe\\), not a trap profile"
rm "$cts"
mv "$root/kept.cts" "$cts"
echo "zvtraps: listed, set, saved and read back; bad traps, fields and values refused; saves merged and failures reported"
