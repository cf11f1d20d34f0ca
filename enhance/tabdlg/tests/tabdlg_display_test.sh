#!/usr/bin/env bash
# OspreyTabDlg on a private X server, as a person runs it: "\test" shows the
# dialog as it draws itself headless, and Escape (Ignore) ends it; a second
# "\test" takes a person's drag across the picker and, on the Skew page, of
# the red bar, and shows each page as the same drags leave it headless; then
# zvosprey pages through an Interactive trap with the real OspreyTabDlg
# registered: the dialog shows over the viewer and the operator's "Apply
# &Batch" ends the showing, after which the module goes on with the pages.
# (zvosprey's code column reads the test plug-ins' log, which the real
# program does not write.)
#   tabdlg_display_test.sh OSPREYTABDLG TABDLG_TESTS ZVOSPREY REGSVR32 OSPREYPLUGINS
set -euo pipefail
tabdlg=$1
tests=$2
zvosprey=$3
regsvr32=$4
plugins=$5
bin=$(dirname "$tabdlg")
source "$(dirname "$0")/../../../examples/tests/xvfb_server.sh"

# The picture the dialog draws headless, and the pictures after the drags
# with the drags' points.
ZV_TABDLG_PICTURE=$PWD/headless.png "$tests" --gtest_filter='TabDlgTest.TheTryOutDialogsPicture' >/dev/null
[ -s headless.png ]
mkdir drags
ZV_TABDLG_DRAGS=$PWD/drags "$tests" --gtest_filter='TabDlgTest.TheTryOutDialogAfterDrags' >/dev/null
[ -s drags/skew.png ]

"$regsvr32" /s "$bin/OspreyHub.dll"
"$regsvr32" /s "$bin/OspreyTraps.dll"
"$regsvr32" /s "$bin/ZViewLib.ocx"
# regsvr32 unloads the form layer these two controls bring in, and with it
# the pointers to what the layer keeps for the process: the leak checker
# would count that as lost. The programs below link the layer and keep it.
for control in ZTextNum.ocx PairPicker.ocx; do
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 "$regsvr32" /s "$bin/$control"
done
"$plugins" -RegServer
"$bin/OspreyViewer" -RegServer
"$tabdlg" -RegServer

start_xvfb
export ZIVRA_DISPLAY=x11
"$tabdlg" '\test' &
program=$!
window=$(find_window "Clearvane Interactive Properties")
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Clearvane Interactive Properties$' >/dev/null 2>&1 && break
  sleep 0.1
done
shows "$window" headless.png
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$program"
program=

"$tabdlg" '\test' &
program=$!
window=$(find_window "Clearvane Interactive Properties")
shows "$window" headless.png
read -r _ px1 py1 px2 py2 < <(grep '^picker ' drags/drags.txt)
read -r _ sx sy < <(grep '^skew ' drags/drags.txt)
read -r _ rx1 ry1 rx2 ry2 < <(grep '^rotor ' drags/drags.txt)
read -r _ cx cy < <(grep '^clarity ' drags/drags.txt)
drag "$window" "$px1" "$py1" "$px2" "$py2"
press "$window" "$sx" "$sy"
drag "$window" "$rx1" "$ry1" "$rx2" "$ry2"
shows "$window" drags/skew.png || { echo "the Skew page after the drag differs"; exit 1; }
press "$window" "$cx" "$cy"
shows "$window" drags/clarity.png || { echo "the Clarity page after the drag differs"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$program"
program=

# Contrast Out of Range is Interactive: the hub shows the dialog beside the
# viewer, whose child it becomes; Alt+B presses "Apply &Batch".
"$zvosprey" --stop-mode 1 ok,-600 >out.txt 2>&1 &
program=$!
viewer=$(find_window "Clearvane Viewer")
# The showing waits for the operator.
sleep 1
kill -0 "$program"
for _ in $(seq 100); do
  xdotool windowfocus --sync "$viewer" 2>/dev/null || true
  xdotool key alt+b
  kill -0 "$program" 2>/dev/null || break
  grep -q '^page 2:' out.txt && break
  sleep 0.2
done
wait "$program"
program=
grep -q '^page 2: trap 0x2FDA8 action 4 code - status 0$' out.txt || { cat out.txt; exit 1; }
grep -q '^page 3: ' out.txt || { cat out.txt; exit 1; }
echo "OspreyTabDlg on the X server: \\test as headless, also after a person's drags on the picker and the rotor; zvosprey's Interactive page shown and decided with Apply Batch"
