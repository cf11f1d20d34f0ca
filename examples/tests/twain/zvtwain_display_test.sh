#!/usr/bin/env bash
# zvtwain --ui on a private X server, as a person scans through zivra.ds:
# the server's window "Zivra Torrent TWAIN Data Source" shows, the person
# clicks "Scan Batch" and, once the pages are in, "Close";
# zvtwain ends with every page saved equal to its feeder side (six letter
# sheets at 300 dpi, fronts only).
#   zvtwain_display_test.sh ZVTWAIN
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)
zvtwain=$bin/$(basename "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/xvfb_server.sh"
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
bash "$here/make_scan_pages.sh" "$work/paper" 6 bitonal 3 >/dev/null 2>&1
board_slot "$here/sample/board" "ScannerPages=$work/paper"
install_twain "$bin" "$here/sample"

fail() { echo "FAIL: $*" >&2; [ -f run.txt ] && cat run.txt >&2; exit 1; }
# A click at a place of the window (its buttons stand where the form puts
# them: "Scan Batch" at 77,330, "Close" at 77,372).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# zvtwain's lines as it prints them (into run.txt too): waits for the line
# that starts with TEXT; zvtwain ending first fails the test.
until_line() {
  local line
  while IFS= read -r line <&3; do
    printf '%s\n' "$line" >>run.txt
    [[ $line == "$1"* ]] && return 0
  done
  fail "zvtwain ended before a line \"$1\""
}

start_xvfb
export ZIVRA_DISPLAY=x11
mkdir -p "$work/out"
mkfifo lines
"$zvtwain" --source "Zivra Torrent TWAIN Data Src" --ui --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300 \
  --native "$work/out" >lines 2>&1 &
program=$!
exec 3<lines
# The enable has returned: the server's window is up and takes clicks.
until_line "window shown"
window=$(find_window "Zivra Torrent TWAIN Data Source") || fail "the server's window did not show"
click "$window" 250 395  # the window takes the focus
click "$window" 77 330
until_line "page 6: "
click "$window" 77 372
until_line "pages 6, "
cat <&3 >>run.txt
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "zvtwain exits with $status"
grep -q "^page 6: 2550x3300, 300x300 dpi, " run.txt || fail "no line for the sixth page"
grep -q "^pages 6, " run.txt || fail "not six pages"
n=0
for side in "$work"/paper/sheet-00[1-6].pbm; do
  n=$((n + 1))
  page=$(printf '%s/out/page-%03d.pbm' "$work" $n)
  pamtopnm <"$page" >got.pnm 2>/dev/null || fail "page $n does not decode"
  pamtopnm <"$side" >want.pnm
  cmp -s got.pnm want.pnm || fail "page $n differs from $side"
done
[ "$(ls "$work/out" | wc -l)" = 6 ] || fail "not six files: $(ls "$work/out")"
echo "zvtwain --ui: Scan Batch and Close on the server's window, six pages equal to the feeder's"
