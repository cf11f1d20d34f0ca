#!/usr/bin/env bash
# The scanning server's page controls on a real X server, as a person meets
# them: a zvform form with the page result collection, the front and back
# display (bound to a scan control, a page on its front) and the tabbed
# settings shows on the screen as its headless picture; a zone drawn with
# the mouse on the front view becomes the scan control's front picking
# rectangle (PickFrontChange), a click on a tab shows that page and a click
# on "Enable" switches its function on in the image-processing control
# (bound to the scan control as a host binds it: the control itself put
# into ImageProcCtl, which takes its default value).
#   page_controls_display_test.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/xvfb_server.sh"
# The installation of the board sample, so that the scan control opens its
# sessions and the views load pages through the storage filters.
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
c=$ZIVRA_ROOT/c
printf '[SCHEDMOD_ZPM]\r\nbEnable=1\r\nProcessCount=2\r\nProcess1=bordermod.zpm\r\nProcess2=deskewmod.zpm\r\n' \
  > "$c/WINDOWS/zpm.ini"
mkdir -p "$c/ZIVRA/BOARD"
cp "$here/sample/board/START.SCR" "$c/ZIVRA/BOARD/START.SCR"
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
for ocx in ZScan ZImgp ZJobResultCol ZViewLib ZDualDisplay ZTabbedDialog; do "$bin/regsvr32" "$bin/$ocx.ocx" >/dev/null; done
mkdir -p "$ZIVRA_ROOT/c/PAGES"
convert -size 3000x300 xc:white -density 300 -units PixelsPerInch "bmp3:$ZIVRA_ROOT/c/PAGES/front.bmp"

cat >controls.zvs <<'SCRIPT'
board-load "C:\\ZIVRA\\BOARD\\START.SCR"
create Tabs1 ZTabbedDialog.IZTabbedDialog 0 0 455 271
create Dual1 ZDualDisplayProject.ZDualDisplay 0 272 250 28
create Jobs1 ZJobResultColComponent.ZJobResultCol 255 272 145 28
create Scan1 ZSCAN.ZscanCtrl.1 372 0 28 28
create Imgp1 ZIMGP.ZImgpCtrl.1 410 0 28 28
mode run
set Scan1.DeviceAlias "Module"
set Scan1.Action 1
let Scan1.ImageProcCtl Imgp1
setref Tabs1.ZScanCtl Scan1
setref Tabs1.ZImgpCtl Imgp1
expect Imgp1.BlackBorder False
setref Dual1.ZscanCtl Scan1
set Dual1.FilenameFront "C:\\PAGES\\front.bmp"
picture form.png
save ready.zvf
pump 60000 Dual1.PickFrontChange
expect Scan1.DevicePickingRect True
save zone.zvf
pump 20000
expect Imgp1.BlackBorder True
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

# A click on the second tab (Black Border Removal), then one on its
# "Enable" (the script looks at the function when its pump ends).
xdotool mousemove --window "$window" 110 10 click 1
sleep 1
xdotool mousemove --window "$window" 30 61 click 1
wait "$program" || { echo "zvform failed"; cat out.txt err.txt; exit 1; }
program=
grep -q '^event Dual1.PickFrontChange()' out.txt
# The page's error line is clear once both controls are bound, and stays so
# through the clicks.
[ "$(grep '^event Tabs1.ZTabError' out.txt | tail -n 1)" = 'event Tabs1.ZTabError(0, "")' ] || { cat out.txt; exit 1; }
if grep -q '^event Tabs1.ZTabError' <(sed -n '/^event Dual1.PickFrontChange()/,$p' out.txt) ||
  grep -q '^expect failed' out.txt; then
  cat out.txt
  exit 1
fi
echo "page controls on X: all checks passed"
