#!/usr/bin/env bash
# Two pages through the print control: on a root of its own under
# ZIVRA_ROOT, with a monochrome letter printer at DPI as the system's
# default, the control is registered and the form script forms/print.zvf
# runs in zvform (from the root, where it leaves its design picture
# design.png): its PageStart handlers feed the two pages to a Batch job on
# the printer, then print them to file into one G4 document, then print the
# first once more in Single, asynchronously. The spooler's pictures of the
# printed pages must equal the document's pages (read back with netpbm and
# libtiff's tools), the asynchronous page the first, and the document's
# pages carry the printer's resolution.
# Usage: print_with_control.sh BIN_FOLDER DPI PAGE1 PAGE2
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
dpi=${2:?printer resolution}
here=$(cd "$(dirname "$0")" && pwd)
export ZIVRA_ROOT=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-print-XXXXXX)}
windows=$ZIVRA_ROOT/c/WINDOWS
mkdir -p "$windows" "$ZIVRA_ROOT/c/PAGES" "$ZIVRA_ROOT/c/OUT"
cp "${3:?first page}" "$ZIVRA_ROOT/c/PAGES/page1.tif" || exit 1
cp "${4:?second page}" "$ZIVRA_ROOT/c/PAGES/page2.tif" || exit 1
cat > "$windows/Zivra200.ini" <<INI
[Defaults]
FilterPath=$bin
[WIN32 Storage Filters]
StgFlt1=TIFF,ZTIFF32.FLT
[WIN32 Document Filters]
DocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT
INI
cat > "$windows/spooler.ini" <<INI
[Form Printer]
Driver=ZIVRAPRN
Port=LPT1:
Resolutions=${dpi}x${dpi}
Color=0
Papers=1
INI
cat > "$windows/WIN.INI" <<INI
[windows]
device=Form Printer,ZIVRAPRN,LPT1:
[PrinterPorts]
Form Printer=ZIVRAPRN,LPT1:,15,45
[Devices]
Form Printer=ZIVRAPRN,LPT1:
INI
"$bin/regsvr32" "$bin/ZPrint.ocx" > /dev/null || exit 1
log=$ZIVRA_ROOT/print.log
(cd "$ZIVRA_ROOT" && "$bin/zvform" "$here/forms/print.zvf") > "$log" 2>&1
status=$?
if [ "$status" != 0 ] || grep -q "^expect failed\|^event Print1.Error" "$log"; then
  cat "$log"
  echo "check: the print form failed"
  exit 1
fi

# Three jobs spooled: two pages, none (to file), one page.
bad=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t printed < <(find "$windows/SPOOL/PRINTERS" -name 'PAGE*.PNG' | sort)
tiffsplit "$ZIVRA_ROOT/c/OUT/pages.tif" "$work/written-" > /dev/null 2>&1
written=("$work"/written-*.tif)
picture() { "$@" 2> /dev/null | pnmtopnm -plain | md5sum; }
if [ "${#printed[@]}" != 3 ]; then
  echo "check: the spooler holds ${#printed[@]} printed pages, not 3"; bad=1
elif [ "${#written[@]}" != 2 ]; then
  echo "check: the document holds ${#written[@]} pages, not 2"; bad=1
else
  for i in 0 1; do
    if [ "$(picture pngtopnm "${printed[$i]}")" != "$(picture tifftopnm "${written[$i]}")" ]; then
      echo "check: page $((i + 1)) printed to file differs from the printed page"; bad=1
    fi
    if ! grep -q "Resolution: $dpi, $dpi" <(tiffinfo "${written[$i]}"); then
      echo "check: page $((i + 1)) printed to file does not carry $dpi dpi"; bad=1
    fi
  done
  if [ "$(picture pngtopnm "${printed[2]}")" != "$(picture pngtopnm "${printed[0]}")" ]; then
    echo "check: the asynchronous page differs from the first page"; bad=1
  fi
fi
[ "$bad" = 0 ] && echo "check: the print control's two pages, printed and printed to file, are the same pictures"
exit "$bad"
