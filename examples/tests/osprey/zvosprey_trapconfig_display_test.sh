#!/usr/bin/env bash
# TrapConfig on a private X server, started as an operator starts it: from
# the enhancement module's tray menu ("Configure...") between two pages of
# zvosprey. The screen shows its window as it paints itself headless; a
# person sets the first warning's threshold to 25, switches to the errors
# with Ctrl+Tab, chooses Auto Resolve for the timeout from its list and
# saves. The module's next page, a timeout, then takes the new action: where
# it was returned, the resolution window now resolves it (the scanner
# reports no error) and the page is scanned again.
#   zvosprey_trapconfig_display_test.sh ZVOSPREY REGSVR32 PLUGINS
set -euo pipefail
source "$(dirname "$0")/zvosprey_x_setup.sh" "$@" Resolve
paper_out_returns

start_xvfb 1024x768x24
export ZIVRA_DISPLAY=x11 ZVTRAPCONFIG_PICTURE=$work/shown.png
mkfifo go
# After page 1 zvosprey chooses "Configure..." and waits for a line.
"$zvosprey" --stop-mode 1 --configure-after 1 ok,-28,ok,ok <go >out.txt 2>&1 &
program=$!
exec 7>go
for _ in $(seq 600); do [ -s shown.png ] && break; sleep 0.1; done
[ -s shown.png ] || { echo "TrapConfig wrote no picture of its window"; cat out.txt; exit 1; }
window=$(find_window "Clearvane Administration Utility") || { cat out.txt; exit 1; }
shows "$window" shown.png

# Warnings: the threshold cell of "Brightness Out of Range" opens its
# editor with the text chosen; 25 replaces it.
press "$window" 190 95
xdotool type --delay 100 25
sleep 0.5
# Errors: the timeout's action cell (the seventh row) opens its list at
# "Return Error"; the entry below it is Auto Resolve.
xdotool key ctrl+Tab
sleep 1
press "$window" 240 221
xdotool key Down
sleep 0.5
press "$window" 212 297
for _ in $(seq 100); do xdotool search --onlyvisible --name "^Clearvane Administration Utility\$" >/dev/null 2>&1 || break; sleep 0.1; done
grep -q "^Trap-BrightnessTooLow=25" "$windows/Default traps.cts" && grep -q "^Trap-Timeout=8" "$windows/Default traps.cts" ||
  { echo "the values were not saved"; cat "$windows/Default traps.cts"; exit 1; }
echo >&7

find_window "Clearvane Auto Resolve Manager" >/dev/null || { cat out.txt; exit 1; }
exec 7>&-
wait "$program" || { echo "zvosprey exits with $?"; cat out.txt; exit 1; }
program=
grep -q "^page 2: trap 0x2FFE4 action 8 code 3 status 0$" out.txt || { echo "no new action"; cat out.txt; exit 1; }
echo "TrapConfig from the tray on the X server: shown as painted headless; a threshold typed, Ctrl+Tab, an action chosen, saved; the next page takes it"
