#!/usr/bin/env bash
# A person makes a scan source from the board module's engine with the
# source applet in zvcpl on a private X server, on the simulated board:
# Next, Create..., the name typed and "Board module" chosen as its type,
# the module's own Select Scanner answered with OK, then Advanced... on the
# new source. The scanning API lists it as a module source and zvscan
# scans a sheet through it, equal to the page in the feeder; Cancel then
# puts back the sources of the start.
#   zsm_module_source_test.sh ZVCPL ZVSCAN SAMPLE PICTURES
set -euo pipefail
zvcpl=$1
zvscan=$2
sample=$3
pictures=$4
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/xvfb_server.sh"
mkdir -p "$pictures"
. "$here/simulated_board.sh"
simulated_board "$(dirname "$zvscan")" "$sample"
ini=$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini

fail() { echo "FAIL: $*" >&2; [ -f run.txt ] && cat run.txt >&2; exit 1; }

# The window titled TITLE into $found once it shows; fails when the
# program ends first or shows its error box instead.
wait_window() {
  xdotool search --sync --name "^($1|Error)\$" >found.txt 2>/dev/null &
  local searcher=$!
  wait -n "$searcher" "$program" || true
  if kill -0 "$searcher" 2>/dev/null; then
    kill "$searcher"
    fail "the program ended before the window \"$1\" showed"
  fi
  found=$(head -n 1 found.txt)
  if [ "$(xdotool getwindowname "$found")" = Error ]; then
    photograph "$found" "$pictures/zsm_module_source_error_on_x.png"
    fail "an error box instead of \"$1\" (its picture: $pictures/zsm_module_source_error_on_x.png)"
  fi
}
# A person's keys and clicks. They go to the wizard's window, which lives
# as long as the program shows anything; the program hands each to its
# focus, or to the control under the pointer, when it takes it, after the
# ones before.
keys() {
  xdotool windowfocus --sync "$sheet"
  xdotool key "$@"
}
typed() {
  xdotool windowfocus --sync "$sheet"
  xdotool type "$1"
}
click() {
  xdotool windowfocus --sync "$sheet"
  xdotool mousemove --window "$sheet" "$1" "$2" click 1
}

# The board is on: the module's Select Scanner lists its engines.
board_slot "$sample"
start_xvfb
"$zvcpl" --display --open ZSM310.cpl >run.txt 2>&1 &
program=$!
wait_window ZSM
sheet=$found
# Next, then Create... on the source list.
keys alt+n
click 365 147
wait_window "Source Properties"
properties=$found
typed Scanned
keys Tab Down
photograph "$properties" "$pictures/zsm_module_source_properties_on_x.png"
keys Return
wait_window "Select Scanner"
photograph "$found" "$pictures/zsm_module_select_scanner_on_x.png"
# OK; then Advanced... on the new source, chosen in the list: its dialog
# shows once the source is made.
keys Return
click 369 247
wait_window "Advanced Source Properties"
photograph "$found" "$pictures/zsm_module_source_advanced_on_x.png"
grep -qx 'Scanned=mod1|TRN31032.ZPM|ENGINE1;Corvid;CV-20;||' <(tr -d '\r' <"$ini") ||
  fail "the new source: $(grep '^Scanned=' "$ini")"

# While the wizard waits, one sheet with a back through the new source.
bash "$here/make_scan_pages.sh" "$work/paper" 1 bitonal 1 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$work/paper"
"$zvscan" --load "$sample/START.SCR" --source Scanned "$work/out/letter.tif" >scan.txt 2>&1 ||
  { cat scan.txt >&2; fail "zvscan through the new source"; }
grep -qx 'source: Scanned, type 0x1100, extended type 4' scan.txt || { cat scan.txt >&2; fail "no module source"; }
grep -qF "summary: sheets=1 sides=2" scan.txt || { cat scan.txt >&2; fail "the sheet was not scanned"; }
bash "$here/check_scan.sh" bitonal "$work/out/letter.tif" "$work/paper" duplex >check.txt 2>&1 ||
  { cat check.txt >&2; fail "the document differs from the sheet"; }

# Cancel on both: the sources of the start are back, the module's among
# them, without the new one.
keys Escape Escape
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "zvcpl exits with $status"
grep -qx 'ZSM (32-bit): opened, answer 0' run.txt || fail "the applet's answer"
sources=$(tr -d '\r' <"$ini" | sed -n '/^\[Sources32_200\]$/,/^$/s/=.*//p' | tr '\n' ' ')
[ "$sources" = "Disk Desk Wrong Module " ] || fail "the sources after Cancel: $sources"
grep -q '^Module=mod1|[^|]*|engine1;Corvid;CV-20;|Corvid|CV-20' <(tr -d '\r' <"$ini") ||
  fail "the module source after Cancel: $(grep '^Module=' "$ini")"
echo "zvcpl: a module source made on the X server, and a sheet scanned through it"
