#!/usr/bin/env bash
# The scanning server's page controls on a real X server, as a person meets
# them: a zvform form with the page result collection, the front and back
# display (bound to a scan control, a page on its front) and the tabbed
# settings shows on the screen as its headless picture; a zone drawn with
# the mouse on the front view becomes the scan control's front picking
# rectangle (PickFrontChange), a click on a tab refreshes that page and a
# click on "Enable" reaches its check box.
#   page_controls_display_test.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/xvfb_server.sh"
# The installation of the board sample, so that the scan control opens its
# sessions and the views load pages through the storage filters.
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
for ocx in ZScan ZJobResultCol ZViewLib ZDualDisplay ZTabbedDialog; do "$bin/regsvr32" "$bin/$ocx.ocx" >/dev/null; done
mkdir -p "$ZIVRA_ROOT/c/PAGES"
convert -size 3000x300 xc:white -density 300 -units PixelsPerInch "bmp3:$ZIVRA_ROOT/c/PAGES/front.bmp"

cat >controls.zvs <<'SCRIPT'
create Tabs1 ZTabbedDialog.IZTabbedDialog 0 0 455 271
create Dual1 ZDualDisplayProject.ZDualDisplay 0 272 250 28
create Jobs1 ZJobResultColComponent.ZJobResultCol 255 272 145 28
create Scan1 ZSCAN.ZscanCtrl.1 372 0 28 28
mode run
setref Dual1.ZscanCtl Scan1
set Dual1.FilenameFront "C:\\PAGES\\front.bmp"
picture form.png
save ready.zvf
pump 60000 Dual1.PickFrontChange
expect Scan1.DevicePickingRect True
save zone.zvf
pump 60000 Tabs1.ZTabError
save tab.zvf
pump 3000
SCRIPT
start_xvfb
"$bin/zvform" --display controls.zvs >out.txt 2>err.txt &
program=$!
for _ in $(seq 300); do [ -e ready.zvf ] && break; sleep 0.1; done
[ -e ready.zvf ] || { echo "zvform did not run its script"; cat err.txt out.txt; exit 1; }
window=$(find_window zvform)
shows "$window" form.png

# A zone drawn on the front view (the strip along the form's bottom, where
# the wide page shows 200 by 20 pixels).
xdotool mousemove --window "$window" 30 276 mousedown 1 mousemove --window "$window" 50 282 \
  mousemove --window "$window" 90 289 mouseup 1
for _ in $(seq 100); do [ -e zone.zvf ] && break; sleep 0.1; done
[ -e zone.zvf ] || { echo "no PickFrontChange after the drag"; cat out.txt; exit 1; }

# A click on the second tab: the page refreshes (without an image-processing
# control its error line says so), then one on "Enable".
xdotool mousemove --window "$window" 110 10 click 1
for _ in $(seq 100); do [ -e tab.zvf ] && break; sleep 0.1; done
[ -e tab.zvf ] || { echo "no page refresh after the tab's click"; cat out.txt; exit 1; }
xdotool mousemove --window "$window" 30 61 click 1
wait "$program" || { echo "zvform failed"; cat out.txt err.txt; exit 1; }
program=
grep -q '^event Dual1.PickFrontChange()' out.txt
grep -q '^event Tabs1.ZTabError(91, "Control required for this function not connected")' out.txt || {
  cat out.txt; exit 1; }
if grep -q '^expect failed' out.txt; then cat out.txt; exit 1; fi
echo "page controls on X: all checks passed"
