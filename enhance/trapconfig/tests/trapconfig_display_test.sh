#!/usr/bin/env bash
# TrapConfig.exe on a private X server, driven as a person would with the
# mouse and keyboard: a click on Missing Corner's threshold, "25" typed,
# Ctrl+Tab to the Errors page, a click on Out of Paper's action and the
# choice of Intervention in its list, a click on "&Save". The trap profile
# then holds the new values and the program has ended.
#   trapconfig_display_test.sh BIN REGSVR32 XVFB_SERVER_SH
set -euo pipefail
bin=$1 regsvr32=$2
source "$3"
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
"$regsvr32" /s "$bin/OspreyTraps.dll"
start_xvfb

ZIVRA_DISPLAY=x11 "$bin/TrapConfig.exe" >trapconfig.out 2>&1 &
program=$!
window=$(find_window "Clearvane Administration Utility")
# Places in the window: the layout is fixed by the grids' measured columns.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }
click 190 137                       # Missing Corner, Threshold
xdotool type --delay 80 25; sleep 0.3
xdotool key ctrl+Tab; sleep 0.4
click 240 116                       # Out of Paper, Action: the list opens over the cell
click 240 116                       # its drop-down
click 192 131                       # "Intervention"
click 211 297                       # &Save
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then echo "TrapConfig did not end after Save"; exit 1; fi
wait "$program" || { echo "TrapConfig exited with $?"; cat trapconfig.out; exit 1; }
program=
profile=$ZIVRA_ROOT/c/WINDOWS/Default\ traps.cts
value() { tr -d '\r' <"$profile" | sed -n "/^\[$1\]/,/^\[/p" | grep "^$2=" | cut -d= -f2; }
[ "$(value Thresholds Trap-FoldedCorner)" = 25 ] || { echo "threshold not saved"; cat "$profile"; exit 1; }
[ "$(value Actions Trap-OutOfPaper)" = 16 ] || { echo "action not saved"; cat "$profile"; exit 1; }
echo "TrapConfig on X: threshold typed, page switched, action chosen, saved and ended"
