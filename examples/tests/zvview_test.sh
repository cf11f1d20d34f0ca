#!/usr/bin/env bash
# zvview shows pages through the view control: the picture is the window's
# size, the options change what it shows, a later page of a multi-page file
# is chosen by FILE:PAGE, and a file that cannot be shown is status 1.
#   zvview_test.sh ZVVIEW
set -euo pipefail
zvview=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
cd "$work"

pgmramp -diagonal 300 200 | pgmtopbm -threshold | pnmtotiff -none >one.tif 2>/dev/null
tiffcp -c g4 one.tif g4.tif
pbmmake -black 120 80 | pnmtotiff -none >black.tif 2>/dev/null
tiffcp one.tif black.tif two.tif

size() { pngtopnm "$1" | pnmfile | sed 's/.*, \([0-9]*\) by \([0-9]*\).*/\1 \2/'; }
sum() { pngtopnm "$1" | md5sum | cut -d' ' -f1; }

"$zvview" g4.tif plain.png >/dev/null
[ "$(size plain.png)" = "850 1100" ]
# The G4 page and its uncoded source show alike.
"$zvview" one.tif raw.png >/dev/null
[ "$(sum plain.png)" = "$(sum raw.png)" ]
# Every option changes the picture.
for options in "--fit-width" "--fit-height" "--rotate 1" "--scale 1:2" "--gray --scale 2:1" "--fit-width --offset 0,0"; do
  # shellcheck disable=SC2086
  "$zvview" $options one.tif with.png >/dev/null
  [ "$(size with.png)" = "850 1100" ]
  if [ "$options" = "--fit-width --offset 0,0" ]; then
    "$zvview" --fit-width one.tif fit.png >/dev/null
    [ "$(sum with.png)" = "$(sum fit.png)" ]
  else
    [ "$(sum with.png)" != "$(sum plain.png)" ] || { echo "zvview $options shows nothing different" >&2; exit 1; }
  fi
done
# The second page is all black where the page lies.
"$zvview" two.tif:2 second.png >/dev/null
[ "$(pngtopnm second.png | pnmcut -left 0 -top 0 -width 120 -height 80 | ppmtopgm | pamsumm -max -brief)" = 0 ]
[ "$(pngtopnm second.png | pnmcut -left 130 -top 0 -width 100 -height 80 | ppmtopgm | pamsumm -min -brief)" = 255 ]
# --copy saves the whole page from the clipboard at 1:1, whatever the view.
"$zvview" --scale 1:3 --rotate 1 --copy copy.png one.tif copied_view.png >/dev/null
[ "$(size copy.png)" = "300 200" ]
[ "$(pngtopnm copy.png | ppmtopgm | pgmtopbm -threshold | md5sum)" = "$(tifftopnm one.tif 2>/dev/null | md5sum)" ]
# --zones draws the zones of a zone INI file: a solid black zone 40 pixels
# square at (240, 150) where the page is white.
printf '[Box]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneBorderStyle=1\r\nZoneBorderWidth=1\r\nZoneBorderColor=0\r\nZoneFillStyle=0\r\nZoneFillColor=0\r\nZoneFontColor=0\r\nZoneHeight=40\r\nZoneWidth=40\r\nZoneTop=150\r\nZoneLeft=240\r\nZoneUnits=4\r\nZoneVisible=1\r\n' >"$work/zones.ini"
"$zvview" --zones "$work/zones.ini" --mode 4 one.tif zoned.png >/dev/null
[ "$(pngtopnm zoned.png | pnmcut -left 245 -top 155 -width 30 -height 30 | ppmtopgm | pamsumm -max -brief)" = 0 ]
[ "$(pngtopnm raw.png | pnmcut -left 245 -top 155 -width 30 -height 30 | ppmtopgm | pamsumm -max -brief)" = 255 ]
# No such file, no such page: status 1 with a reason; a wrong option: 2 with
# the usage.
status=0; "$zvview" none.tif none.png 2>err.txt >/dev/null || status=$?
[ "$status" = 1 ] && grep -q 'none.tif' err.txt
status=0; "$zvview" two.tif:3 three.png 2>err.txt >/dev/null || status=$?
[ "$status" = 1 ] && grep -q 'Invalid page number' err.txt
status=0; "$zvview" --mode 7 one.tif x.png 2>err.txt >/dev/null || status=$?
[ "$status" = 1 ] && grep -q 'BandingMode' err.txt
status=0; "$zvview" --bogus one.tif x.png 2>err.txt >/dev/null || status=$?
[ "$status" = 2 ] && grep -q '^usage' err.txt
echo "zvview: pages, options and failures as expected"
