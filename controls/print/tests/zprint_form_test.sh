#!/usr/bin/env bash
# The print control as a user meets it: registered with regsvr32, on a form
# driven by zvform with examples/forms/print.zvs: in design mode the form's
# picture shows its design bitmap at its site; pages made by ImageMagick are
# printed on a printer of the spooler and printed to file, and both roads
# give the same pictures (read back with netpbm and libtiff's tools).
#   zprint_form_test.sh ZVFORM REGSVR32 ZPRINT SCRIPT
set -euo pipefail
zvform=$1 regsvr32=$2 zprint=$3 script=$4
bin=$(cd "$(dirname "$zprint")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
windows=$ZIVRA_ROOT/c/WINDOWS
mkdir -p "$windows" "$ZIVRA_ROOT/c/PAGES" "$ZIVRA_ROOT/c/OUT"
"$regsvr32" "$zprint" >/dev/null
cat >"$windows/Zivra200.ini" <<INI
[Defaults]
FilterPath=$bin
[WIN32 Storage Filters]
StgFlt1=TIFF,ZTIFF32.FLT
[WIN32 Document Filters]
DocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT
INI
# A monochrome letter printer at 100 dpi, the system's default.
cat >"$windows/spooler.ini" <<INI
[Form Printer]
Driver=ZIVRAPRN
Port=LPT1:
Resolutions=100x100
Color=0
Papers=1
INI
cat >"$windows/WIN.INI" <<INI
[windows]
device=Form Printer,ZIVRAPRN,LPT1:
[PrinterPorts]
Form Printer=ZIVRAPRN,LPT1:,15,45
[Devices]
Form Printer=ZIVRAPRN,LPT1:
INI
for n in 1 2; do
  convert -size 400x300 xc:white -fill black -draw "rectangle 20,20 $((100 * n)),80" \
    -draw "circle 200,200 230,$((200 + 20 * n))" -monochrome -depth 1 -compress Group4 -density 100 -units PixelsPerInch \
    "$ZIVRA_ROOT/c/PAGES/page$n.tif"
done
cd "$work"
"$zvform" "$script" >out.txt || { cat out.txt; exit 1; }
if grep -q "^expect failed\|^event Print1.Error" out.txt; then cat out.txt; exit 1; fi

# The design bitmap (28 x 28) at the site: its black frame and the blue
# paper tray.
pixel() { pngtopnm design.png | pnmcut -left "$1" -top "$2" -width 1 -height 1 | pnmnoraw | tail -n 1 | tr -s ' ' | sed 's/^ //;s/ $//'; }
[ "$(pixel 40 30)" = "0 0 0" ]
[ "$(pixel 67 57)" = "0 0 0" ]
[ "$(pixel 45 53)" = "40 80 200" ]
[ "$(pixel 100 100)" = "255 255 255" ]

# Three jobs spooled: two pages, none (to file), one page.
spool=$windows/SPOOL/PRINTERS
pages=($(find "$spool" -name 'PAGE*.PNG' | sort))
[ "${#pages[@]}" = 3 ] || { echo "spooled ${#pages[@]} pages, not 3"; exit 1; }
tiffsplit "$ZIVRA_ROOT/c/OUT/pages.tif" written-
written=(written-*.tif)
[ "${#written[@]}" = 2 ] || { echo "the document holds ${#written[@]} pages, not 2"; exit 1; }
picture() { "$@" 2>/dev/null | pnmtopnm -plain | md5sum; }
for i in 0 1; do
  [ "$(picture pngtopnm "${pages[$i]}")" = "$(picture tifftopnm "${written[$i]}")" ] ||
    { echo "page $((i + 1)) printed to file differs from the printed page"; exit 1; }
done
[ "$(picture pngtopnm "${pages[2]}")" = "$(picture pngtopnm "${pages[0]}")" ] ||
  { echo "the asynchronous page differs from the first page"; exit 1; }
[ "$(tiffinfo "${written[0]}" | grep -c 'Resolution: 100, 100')" = 1 ]
echo "zprint form: all checks passed"
