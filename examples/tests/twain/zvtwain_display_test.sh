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
# A press and release at a place of the window (its buttons stand where
# the form puts them: "Scan Batch" at 77,330, "Close" at 77,372).
click() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
# Waits up to 60 s for N pages saved.
saved() {
  for _ in $(seq 600); do [ "$(ls "$work/out" | wc -l)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}

start_xvfb
export ZIVRA_DISPLAY=x11
mkdir -p "$work/out"
"$zvtwain" --source "Zivra Torrent TWAIN Data Src" --ui --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300 \
  --native "$work/out" >run.txt 2>&1 &
program=$!
# The server starts in its own process and makes its presets first.
window=
for _ in 1 2 3 4 5 6; do window=$(find_window "Zivra Torrent TWAIN Data Source" 2>/dev/null) && break; done
[ -n "$window" ] || fail "the server's window did not show"
sleep 0.5
click "$window" 250 395  # the window takes the focus
# On a loaded machine a sanitized server can show its window and still
# lose the first click: the batch has begun once its "Batch Scanning"
# window shows or a page is saved; otherwise the person clicks again (a
# click during a batch is refused by the busy scanner).
started() {
  for _ in $(seq 150); do
    [ "$(ls "$work/out" | wc -l)" -ge 1 ] && return 0
    xdotool search --name "^Batch Scanning\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
for _ in 1 2 3; do
  click "$window" 77 330
  started && break
done
saved 6 || fail "six pages did not come"
click "$window" 77 372
status=0
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "zvtwain still runs after Close"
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
