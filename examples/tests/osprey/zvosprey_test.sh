#!/bin/bash
# zvosprey as a person runs it: refused before the hub is registered, then
# pages through the enhancement module with the trap table deciding what an
# error does (the resolver's code, ignore, return, stop mode 3), on both
# paths of the hub's channel, and the tray menu's state.
set -u
tool=$1
regsvr32=$2
plugins=$3
bin=$(dirname "$tool")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
windows=$root/c/WINDOWS
mkdir -p "$windows"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }

out=$("$tool" 2>&1); [ $? -eq 2 ] || fail "no pages is not refused"
out=$("$tool" --stop-mode 4 ok 2>&1); [ $? -eq 2 ] || fail "stop mode 4 is not refused"
out=$("$tool" ok,38 2>&1); [ $? -eq 2 ] || fail "a positive page answer is not refused"
out=$("$tool" --page 850,0,100 ok 2>&1); [ $? -eq 2 ] || fail "a page of height 0 is not refused"
out=$("$tool" --page 850,1100 ok 2>&1); [ $? -eq 2 ] || fail "a page without its resolution is not refused"
out=$("$tool" ok 2>&1); [ $? -eq 1 ] || fail "an unregistered hub does not exit with 1"
has "register OspreyHub.dll"

"$regsvr32" /s "$bin/OspreyHub.dll" || fail "regsvr32 OspreyHub.dll exits with $?"
"$regsvr32" /s "$bin/OspreyTraps.dll" || fail "regsvr32 OspreyTraps.dll exits with $?"
"$plugins" -RegServer || fail "the plug-ins do not register"
# The real viewer program in place of the test program's viewer class.
"$bin/OspreyViewer" -RegServer || fail "OspreyViewer does not register"
"$regsvr32" /s "$bin/ZViewLib.ocx" || fail "regsvr32 ZViewLib.ocx exits with $?"
printf '[Actions]\r\nTrap-OutOfPaper=2\r\n' >"$windows/Default traps.cts"
printf '[autoresolve]\r\nReturnCode=0\r\n' >"$windows/ospreyplugins.ini"

for path in "" --worker; do
  out=$("$tool" $path --stop-mode 1 --menu ok,-38,ok,-611 2>&1) || fail "the run $path exits with $?"
  has "^page 1: trap - action - code - status 0$"
  has "^page 2: trap 0x2FFDA action 8 code 0 status 0$"  # the resolver's code 0 goes on
  has "^page 4: trap 0x2FD9D action 1 code - status 0$"  # blank page ignored
  has "^page 5: trap 0x2FFDB action 2 code - status -37$"  # paper out returned: the run ends
  has "^menu: Preview enabled$"
  has "^menu: Profile enabled: \*Default settings$"
  has "^menu: Mode enabled: Stop Every Page \*Stop on Errors Stop on First Page Stop Never$"
  has "^menu: Reset\.\.\. enabled$"
done

# A page not detected is an intervention: the hub's Apply rescans it (the
# board's next answer) and gives the viewer its page, the viewer is shown,
# the resolver decides (0 goes on: a rescan again), the viewer is hidden.
out=$("$tool" --stop-mode 1 ok,-297,ok,ok 2>&1) || fail "the intervention run exits with $?"
has "^page 2: trap 0x2FED7 action 16 code 0 status 0$"

out=$("$tool" --stop-mode 3 --duplex --batch ok,-38,ok 2>&1) || fail "stop mode 3 exits with $?"
has "^page 2: trap 0x2FFDA action 8 code - status -38$"  # returned without a dialog
has "^page 4: trap 0x2FFDB action 2 code - status -37$"
[ "$(grep -c '^page' <<<"$out")" -eq 4 ] || fail "stop mode 3 does not end at paper out"
# The test program's correction dialog decides as the real one does: it
# sets brightness 70 and then its code. The code column is what the module
# read from the hub; the next showing opens with the brightness the batch
# kept (Apply Batch, 2) or with the batch's own again (Apply Page, 0).
for decision in "2 70" "0 50"; do
  read -r code next <<<"$decision"
  printf '[tabdlg]\r\nSteps=set:0x10001:70;set:0x19001:%s\r\n' "$code" >"$windows/ospreyplugins.ini"
  out=$("$tool" --settings --stop-mode 1 ok,-600,ok,ok,-600,ok,ok 2>&1) || fail "the run deciding $code exits with $?"
  has "^page 2: trap 0x2FDA8 action 4 code $code status 0$"
  has "^page 2 shown with brightness 50 contrast 60$"
  has "^page 3: trap - action - code $code status 0$"  # the second -600, after the rescans' answers
  has "^page 3 shown with brightness $next contrast 60$"
done

# The real resolution program in place of the test program's class: the
# paper jam resolves itself (the scanner reports no error, so Rescan after
# the 4-second settle) and the run goes on, where an Abort would end it with
# -38, until the paper-out page the profile returns; the code column shows
# the Rescan (3) as the module read it from the hub.
"$bin/Resolve" -RegServer || fail "Resolve does not register"
printf '[autoresolve]\r\nReturnCode=3\r\n' >"$windows/ospreyplugins.ini"
out=$("$tool" --stop-mode 1 ok,-38,ok 2>&1) || fail "the run with Resolve exits with $?"
has "^page 2: trap 0x2FFDA action 8 code 3 status 0$"
has "^page 3: trap - action - code - status -37$"

# A client killed while Resolve shows an intervention (no scanner poll runs
# then): Resolve ends by itself instead of waiting for an operator whose
# answer nobody can take. The test program's viewer stands beside it.
"$plugins" -RegServer || fail "the plug-ins do not register again"
"$bin/Resolve" -RegServer || fail "Resolve does not register again"
printf '[Actions]\r\nTrap-OutOfPaper=2\r\nTrap-PaperJam=16\r\n' >"$windows/Default traps.cts"
export ZVRESOLVE_PICTURE=$root/shown.png
"$tool" --stop-mode 1 --scanner-status -38 ok,-38,ok >"$root/killed.txt" 2>&1 &
client=$!
for _ in $(seq 600); do [ -s "$ZVRESOLVE_PICTURE" ] && break; sleep 0.1; done
unset ZVRESOLVE_PICTURE
out=$(cat "$root/killed.txt")
[ -s "$root/shown.png" ] || { kill -9 $client; fail "Resolve did not show its window"; }
server=$(pgrep -f "^$bin/Resolve -Embedding" -n)
[ -n "$server" ] || { kill -9 $client; fail "no Resolve process"; }
kill -9 $client
wait $client 2>/dev/null
for _ in $(seq 300); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server" 2>/dev/null; then
  kill -9 "$server"
  fail "Resolve still runs 30 s after its client was killed"
fi

echo "zvosprey: refused unregistered; pages trapped, resolved, ignored and returned on both channel paths; an intervention with OspreyViewer; the tray menu; the correction dialog's codes and what the next showing opens with; a paper jam resolved by Resolve itself; Resolve ends when its client is killed"
