#!/usr/bin/env bash
# The resolution program Resolve on a private X server, as an operator meets
# it: zvosprey pages through the enhancement module until a page jams (an
# AutoResolve trap) while the scanner keeps reporting the jam, so the window
# waits for the operator. The screen shows the window as it paints itself
# headless, also after a while; a person clicks the Abort button, the
# module returns the jam and goes on with the next page.
#   zvosprey_resolve_display_test.sh ZVOSPREY REGSVR32 PLUGINS
set -euo pipefail
source "$(dirname "$0")/zvosprey_x_setup.sh" "$@" Resolve
paper_out_returns

start_xvfb 1024x768x24
export ZIVRA_DISPLAY=x11 ZVRESOLVE_PICTURE=$work/shown.png
"$zvosprey" --stop-mode 1 --scanner-status -38 ok,-38,ok >out.txt 2>&1 &
program=$!
# The hub starts the plug-in programs when the source opens; Resolve shows
# its window at page 2: on a loaded machine that can take a while.
for _ in $(seq 600); do [ -s shown.png ] && break; sleep 0.1; done
[ -s shown.png ] || { echo "Resolve wrote no picture of its window"; cat out.txt; exit 1; }
window=$(find_window "Clearvane Auto Resolve Manager") || { cat out.txt; exit 1; }
shows "$window" shown.png

# The jam stays, and so does the window (Rescan and Ignore disabled while
# the trap resolves itself) until the operator clicks the Abort button: the
# module returns the jam for page 2 and goes on with page 3.
sleep 5
shows "$window" shown.png
# The window's client area lies at the bottom right of its picture (the
# frame's border and title above and left of it); Abort is at 4500, 1260
# twips in a client area of 5670 x 1635.
read -r width height < <(identify -format '%w %h\n' shown.png)
border=$(((width - 378) / 2))
left=$border top=$((height - 109 - border))
press "$window" $((left + 300 + 35)) $((top + 84 + 10))
wait "$program" || { echo "zvosprey exits with $?"; cat out.txt; exit 1; }
program=
grep -q "^page 2: trap 0x2FFDA action 8 code 4 status -38$" out.txt || { echo "no abort"; cat out.txt; exit 1; }
grep -q "^page 3: trap - action - code - status 0$" out.txt || { echo "no next page"; cat out.txt; exit 1; }
echo "Resolve on the X server: shown at a paper jam as painted headless, held while the jam stays, aborted by a person"
