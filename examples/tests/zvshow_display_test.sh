#!/usr/bin/env bash
# zvshow --display on a private X server: the window shows the page as the
# program draws it headless, Escape closes it with status 0, and a display
# that cannot be opened is one line and status 1.
#   zvshow_display_test.sh ZVSHOW
set -euo pipefail
zvshow=$1
source "$(dirname "$0")/xvfb_server.sh"
pgmramp -diagonal 240 160 | pnmtotiff -none >page.tif 2>/dev/null

"$zvshow" page.tif 240 160 headless.png >/dev/null

# No server there: one line, status 1.
status=0
"$zvshow" --display=:64999 page.tif 240 160 none.png >/dev/null 2>err.txt || status=$?
[ "$status" = 1 ]
[ "$(wc -l <err.txt)" = 1 ]
grep -q 'cannot open X display' err.txt

start_xvfb
"$zvshow" --display page.tif 240 160 shown.png >out.txt &
program=$!
window=$(find_window "zvshow: page.tif")

# The window with its caption is the picture the program wrote; its client
# area (the frame's sides are equal) is the headless page.
shows "$window" shown.png
read -r width height < <(pngtopnm screen.png | pnmfile | sed 's/.*, \([0-9]*\) by \([0-9]*\).*/\1 \2/')
side=$(( (width - 240) / 2 ))
pngtopnm screen.png | pnmcut -left "$side" -top $((height - 160 - side)) -width 240 -height 160 | pnmtopng >client.png
[ "$(compare -metric AE headless.png client.png null: 2>&1 || true)" = 0 ]

xdotool key Escape
wait "$program"
program=
echo "zvshow on the X server: as headless"
