#!/bin/bash
# Relay_Server across processes, as the data source drives it: relay_client
# creates the server (COM starts it), hands it its own callback object and
# scans the simulated board's feeder without the server's window. The board
# stays loaded from the set-up on: a reservation resets it only after a
# failure other than the scanner's refusal, once. Each
# announced page is read from the page mapping during the announcement and
# must equal its feeder side pixel for pixel; the page limit, a refused page,
# an empty feeder, a colour mode other than bitonal, a paced batch longer
# than the call time-out and a client killed in the middle of a batch.
# Usage: relay_client_test.sh RELAY_CLIENT
set -u
client=$1
bin=$(cd "$(dirname "$client")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/relay-client-XXXXXX)
client_pid=
trap '[ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null; rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
unattended_relay

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }
lacks() { grep -qE -- "$1" <<<"$out" && fail "the output has: $1"; }
count() { grep -cE -- "$1" <<<"$out"; }
# The notifications in order, one a line.
calls() { grep -E '^(ScanCompleted|ScanCancelled|ScanWithoutUI)' <<<"$out" | tr '\n' ';'; }
# Waits for the server program to end; false when it outlives SECONDS.
server_ended() { relay_servers_ended "$1"; }
# Runs relay_client with the feeder $1 and the client's arguments.
scan() {
  local paper=$1
  shift
  board_slot "$here/sample/board" "ScannerPages=$paper" ${pace:+"ScannerPace=$pace"}
  out=$(timeout 300 "$client" "$@" 2>&1) || fail "relay_client $* exits with $?"
  server_ended 20 || fail "the server does not end after relay_client $*"
}

paper=$work/paper
bash "$here/make_scan_pages.sh" "$paper" 5 bitonal 3 >/dev/null 2>&1 || fail "no paper"

# The first start in this installation: "Relay.INI" holds only InstallDir
# and the prompt's switches; the session records the scanner and makes its
# presets file with the Default preset, without a notice.
ini() { sed -n "s/^$2=\(.*\)\r$/\1/p" "$1"; }
first_start() {
  local relay=$ZIVRA_ROOT/c/WINDOWS/Relay.INI model presets
  has "^InitializeForm True$"
  has "^ReserveTheScanner True$"
  [ "$(ini "$relay" ScanMake)" = "Corvid Document Systems" ] || fail "ScanMake: $(ini "$relay" ScanMake)"
  model=$(ini "$relay" ScanModel)
  [ "$model" = "CV-20 Desktop" ] || fail "ScanModel: $model"
  [ "$(ini "$relay" BadTriplets)" = True ] || fail "BadTriplets: $(ini "$relay" BadTriplets)"
  presets=$ZIVRA_ROOT/c/ZIVRA/Bin/Presets/${model:0:8}.INI
  [ -f "$presets" ] || fail "no presets file ${model:0:8}.INI: $(ls "$ZIVRA_ROOT/c/ZIVRA/Bin/Presets")"
  [ "$(ini "$presets" 'Group Count')/$(ini "$presets" 'Group Selected')/$(ini "$presets" 'Group 0')" = 0/0/Default ] ||
    fail "the presets file's groups"
  grep -q "^\[Group 0 ZScan\]" "$presets" && grep -q "^\[Group 0 ZImgp\]" "$presets" ||
    fail "the controls did not write the Default preset"
}

# The set-up left the board loaded; a reset of the board (the scan
# control's Action 3) loads it again, and the load writes this script.
loader=$ZIVRA_ROOT/c/ZIVRA/DRIVERS/LOADER.SCR
rm -f "$loader"

# Five letter sheets at 300 dpi, bitonal, duplex (the third has a back, the
# others blank backs), in one batch. The server's first reservation finds
# the board as the set-up left it: no reset.
mkdir -p "$work/pages"
scan "$paper" --set ScanDpi=32 --set ScanDuplex=True "$work/pages"
[ -f "$loader" ] && fail "the server reset a loaded board"
want="" && for i in $(seq 10); do want+="ScanCompleted ZIVRAXXX;"; done
[ "$(calls)" = "ScanWithoutUI 0;${want}ScanCancelled;" ] || fail "notifications: $(calls)"
for i in $(seq 10); do has "^page $i: header 20, 2550x3300, resolution codes 32 32, 1 bits, results 1$"; done
has "^results 0$"
has "^mapping ZIVRAXXX gone$"
lacks "MessageBox"
first_start
white=$work/white.pnm
pbmmake -white 2550 3300 >"$white"
for i in $(seq 10); do
  sheet=$(printf '%s/sheet-%03d' "$paper" $(((i + 1) / 2)))
  if [ $((i % 2)) = 1 ]; then side=$sheet.pbm; elif [ -f "$sheet-back.pbm" ]; then side=$sheet-back.pbm; else side=$white; fi
  bmptopnm "$(printf '%s/pages/page-%03d.bmp' "$work" $i)" 2>/dev/null >"$work/got.pnm" || fail "page $i does not decode"
  pamtopnm <"$side" >"$work/want.pnm"
  cmp -s "$work/got.pnm" "$work/want.pnm" || fail "page $i differs from $side"
done

# The reservation, each case in a server process of its own on the loaded
# board, whose scanner refuses its first reservations with a board status:
# (refusals, status, ReserveTheScanner, the "Scanner Error" box, a reset).
# 0x5000000B is the scanner's refusal (20197): False at once, no box, no
# reset; any other failure resets the board and reserves once more, and a
# second failure shows the box.
mkdir -p "$work/empty"
while read -r refusals status reserved box reset; do
  rm -f "$loader"
  board_slot "$here/sample/board" "ScannerPages=$work/empty" "ScannerReserveRefusals=$refusals" \
    "ScannerReserveStatus=$status"
  out=$(timeout 300 "$client" --count 0 2>&1)
  server_ended 20 || fail "the server does not end after a reservation refused $refusals times with $status"
  has "^ReserveTheScanner $reserved$"
  if [ "$box" = box ]; then
    has "^MessageBox \[Scanner Error\] Unable to communicate with the scanner: "
    grep -q '^No mail messages available' <(grep -A1 '^MessageBox \[Scanner Error\]' <<<"$out" | tail -1) ||
      fail "the box does not give the board's status"
    has "^Common causes for this problem include: "
    has "^Bad cable connection and scanner power off\."
    [ "$(count '^MessageBox')" = 1 ] || fail "more than the one box"
  else
    lacks "MessageBox"
  fi
  if [ "$reset" = reset ]; then
    [ -f "$loader" ] || fail "no reset after $refusals refusals with $status"
  else
    [ -f "$loader" ] && fail "a reset after $refusals refusals with $status"
  fi
done <<'CASES'
0 0 True - -
1 0x5000000B False - -
1 0x50000001 True - reset
2 0x50000001 False box reset
CASES

# The page limit: two pages of five; -1 scans all five. (The Default preset
# keeps the settings of the last scan: the sheets' fronts only from here.)
simplex="--set ScanDuplex=False"
scan "$paper" $simplex --count 2
[ "$(calls)" = "ScanWithoutUI 0;ScanCompleted ZIVRAXXX;ScanCompleted ZIVRAXXX;ScanCancelled;" ] ||
  fail "two pages: $(calls)"
has "^Action 6$"
scan "$paper" $simplex --count -1
[ "$(count '^ScanCompleted ZIVRAXXX$')" = 5 ] || fail "not five pages"

# The client refuses page 2: the session is cancelled at once and again at
# the batch's end (a page the scanner had started by then still comes).
scan "$paper" --answer 2=20043
case "$(calls)" in
  "ScanWithoutUI 0;ScanCompleted ZIVRAXXX;ScanCompleted ZIVRAXXX;ScanCancelled;"*"ScanCancelled;") ;;
  *) fail "a refused page: $(calls)" ;;
esac
[ "$(count '^ScanCompleted ZIVRAXXX$')" -le 3 ] || fail "the scanner did not stop: $(calls)"

# An empty feeder: the hidden window's client hears "Non-UI Error" first,
# then the server shows its box.
mkdir -p "$work/empty"
scan "$work/empty"
[ "$(calls)" = "ScanWithoutUI 0;ScanCompleted Non-UI Error;" ] || fail "an empty feeder: $(calls)"
grep -q "MessageBox .*Please check that there's paper in the scanner." <(grep -A1 '^ScanCompleted Non-UI Error' <<<"$out") ||
  fail "no paper box after the notification"

# Forty sheets at one a second: longer than the call time-out, the batch
# completes after the call has answered.
paced=$work/paced
mkdir -p "$paced"
for i in $(seq 40); do ln -s "$(printf '%s/sheet-%03d.pbm' "$paper" $(((i - 1) % 5 + 1)))" "$(printf '%s/sheet-%03d.pbm' "$paced" $i)"; done
pace=60
start=$SECONDS
scan "$paced" $simplex
[ $((SECONDS - start)) -ge 35 ] || fail "forty paced sheets in $((SECONDS - start)) s"
[ "$(count '^ScanCompleted ZIVRAXXX$')" = 40 ] || fail "not forty pages: $(calls)"
has "^ScanWithoutUI 0$"
pace=

# The client killed in the middle of a paced batch: its connection closes,
# the scanner stops long before the feeder's end, and the server cleans up
# and ends as its client went, having saved the presets file's name (taken
# out of "Relay.INI" first).
relay=$ZIVRA_ROOT/c/WINDOWS/Relay.INI
sed -i '/^ZSETTINGS_INI_FILE=/d' "$relay"
[ -z "$(ini "$relay" ZSETTINGS_INI_FILE)" ] || fail "ZSETTINGS_INI_FILE stays in Relay.INI"
board_slot "$here/sample/board" "ScannerPages=$paced" "ScannerPace=60"
"$client" $simplex >"$work/killed.log" 2>&1 &
client_pid=$!
# The log as it grows, until the client's third page or its end.
grep -q -m1 '^page 3:' <(timeout 120 tail -n +1 --pid="$client_pid" -f "$work/killed.log")
out=$(cat "$work/killed.log")
has "^page 3:"
kill -9 "$client_pid"
wait "$client_pid" 2>/dev/null
client_pid=
server_ended 30 || { out=$(cat "$work/killed.log"); fail "the server lives on after its client was killed"; }
out=$(cat "$work/killed.log")
saved=$(ini "$relay" ZSETTINGS_INI_FILE)
[ "$saved" = "C:\\ZIVRA\\Bin\\Presets\\$(ini "$relay" ScanModel | cut -c1-8).INI" ] ||
  fail "ZSETTINGS_INI_FILE after the killed client: '$saved'"
# The client gone is met once, at the announcement: the scanner stops, and
# no handler fails on the notifications after it.
[ "$(count 'Error in Zscan1_PageDone')" = 0 ] || fail "a box for each notification to the client gone"

# Colour: refused before any scan and before the Default preset is saved,
# and bitonal again; the Default preset keeps the bitonal mode for the next
# session. A scan without settings is turned into one with them.
scan "$paper" --set ScanColorMode=2
has "MessageBox \[Color Mode Violation\] Relay does not currently support grayscale"
[ "$(calls)" = "ScanWithoutUI 0;" ] || fail "a colour scan: $(calls)"
has "^ScanColorMode 1$"
model=$(ini "$ZIVRA_ROOT/c/WINDOWS/Relay.INI" ScanModel)
default_colour=$(sed -n '/^\[Group 0 ZScan\]\r$/,/^\[/s/^ScanColorMode=\(.*\)\r$/\1/p' \
  "$ZIVRA_ROOT/c/ZIVRA/Bin/Presets/${model:0:8}.INI")
[ "$default_colour" = 1 ] || fail "the Default preset's colour mode after a refused colour scan: $default_colour"
scan "$paper" --set ScanColorMode=1 --set ScanWithoutSetSettings=True --count 1
has "^ScanCompleted ZIVRAXXX$"
has "^ScanWithoutSetSettings False$"

echo "relay_client: a 5-sheet duplex batch equal to the feeder, the page limit, a refused page, an empty feeder, colour refused, 40 paced sheets, a killed client that leaves the presets file named"
