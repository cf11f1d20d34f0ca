#!/usr/bin/env bash
# zvcontrols on a private X server, used as a person uses it: found by its
# title with xdotool, clicked and typed into, photographed with xwd; the
# photograph equals the picture the program writes headless after the same
# actions, the notifications are the same, and Escape ends it with IDCANCEL.
#   zvcontrols_display_test.sh ZVCONTROLS
set -euo pipefail
zvcontrols=$1
source "$(dirname "$0")/xvfb_server.sh"

# Headless: the same actions through the automation, and the picture.
"$zvcontrols" --click 102 --click 104 --click 106 --type 120 --png headless.png >headless.txt

start_xvfb
"$zvcontrols" --display >shown.txt &
program=$!
window=$(find_window "Standard controls")

# Clicks at a control's centre, from the places the program printed.
click() {
  read -r x y w h < <(awk -v id="$1" '$1 == "control" && $2 == id { print $5, $6, $7, $8 }' shown.txt)
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}
click 102
click 104
click 106
# Keys go to the control that has the focus when they arrive: wait for the
# click to give it to the edit (its second EN_SETFOCUS) before typing.
for _ in $(seq 200); do
  [ "$(grep -c '^WM_COMMAND 106 EN_SETFOCUS' shown.txt)" -ge 2 ] && break
  sleep 0.05
done
xdotool type --delay 20 120

# The screen shows what the program drew headless after the same actions.
shows "$window" headless.png

xdotool key Escape
wait "$program"
program=
# The same notifications either way, and the end.
grep -v -e '^control ' -e '^dialog at ' shown.txt >notifications.txt
diff -u headless.txt notifications.txt
grep -qx 'ended: IDCANCEL' <(tail -n 1 notifications.txt)
echo "zvcontrols on the X server: as headless"
