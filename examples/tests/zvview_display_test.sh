#!/usr/bin/env bash
# zvview --display on a private X server: the window shows the page as the
# program draws it headless, a page wider and taller than the window shows
# its scroll bars there too, a right-button drag in pan mode scrolls it, and
# Escape ends the program with status 0.
#   zvview_display_test.sh ZVVIEW
set -euo pipefail
zvview=$1
source "$(dirname "$0")/xvfb_server.sh"
pgmramp -diagonal 300 200 | pgmtopbm -threshold | pnmtotiff -none >page.tif 2>/dev/null
pgmramp -diagonal 1200 1400 | pgmtopbm -threshold | pnmtotiff -none >large.tif 2>/dev/null

# The window is 850 x 1100: a screen that holds it whole.
for case in "page.tif --fit-width" "large.tif --scale 1:1"; do
  set -- $case
  file=$1
  option=$2
  "$zvview" $option ${3:-} "$file" "headless-$file.png" >/dev/null
  [ -z "$xvfb_pid" ] && start_xvfb 1000x1200x24
  "$zvview" --display $option ${3:-} "$file" "shown-$file.png" >out.txt &
  program=$!
  window=$(find_window "zvview: $file")
  # What the program wrote while shown is what it writes headless, and what
  # the screen shows.
  cmp <(pngtopnm "headless-$file.png") <(pngtopnm "shown-$file.png")
  shows "$window" "headless-$file.png"
  xdotool windowfocus "$window" key Escape
  wait "$program"
  program=
done
# In pan mode a drag with the right button moves the page with the pointer:
# 100 pixels left and 80 up scroll it to (100, 80), and the window shows
# what zvview draws headless at that offset, scroll bars and all.
"$zvview" --scale 1:1 --offset 100,80 large.tif headless-panned.png >/dev/null
"$zvview" --display --mode 3 --scale 1:1 large.tif shown-before-pan.png >out.txt &
program=$!
window=$(find_window "zvview: large.tif")
shows "$window" headless-large.tif.png
xdotool mousemove --window "$window" 400 400 mousedown 3
for step in 1 2 3 4; do
  xdotool mousemove --window "$window" $((400 - 25 * step)) $((400 - 20 * step))
done
xdotool mouseup 3
shows "$window" headless-panned.png
xdotool windowfocus "$window" key Escape
wait "$program"
program=
echo "zvview on the X server: as headless"
