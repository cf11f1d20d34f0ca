#!/usr/bin/env bash
# The main job, first a scan: a simulated board and scanner (the sample in
# sample/board) with a stack of generated letter pages at 300 dpi in the
# scanner's feeder, some sheets with a back, scanned duplex through the
# scanning API and the sample's default source, the board process module,
# by the example host zvscan into one multi-page G4 document,
# then gray and colour sheets into JPEG in TIFF pages; every output is
# checked with libtiff's tools against the pages the scanner delivered.
# Every sheet side carries a Code 39 and a Code 128 symbol of its own; the
# module source's chain (sample/board/zpm.ini) reads them, and the codes
# zvscan prints for each bitonal side must be those of its page (the
# barcode module reads bitonal pages only).
#
# Then a stack through the scan control: the form script forms/scan.zvf in
# zvform scans it into a G4 document and reads it back into single files.
# Then the roads of an outside application: a TWAIN application (zvtwain)
# and an ISIS host (zvisis) scan the stack's first sheets through the TWAIN
# source and its scanning server and through the ISIS driver, each page
# equal to its sheet.
# Last, two pages printed through the print control's form script
# forms/print.zvf, on a printer and to file, the two roads compared.
#
# Then the conversion host: makes a batch of sample letter pages (bitonal,
# gray and colour, TIFF and BMP) and converts them with zvconvert:
# bitonal pages to G4 TIFF, gray and colour pages to JPEG in TIFF; then the
# bitonal pages once more, all into one multi-page G4 document through a
# storage session in append mode. Every output is then opened with libtiff's
# tools; lossless outputs (each page of the document too) are compared pixel
# for pixel with their sources. Then a chain of process modules (border
# removal) over pages framed in black, through zvchain; turned pages through
# border removal, deskew, the patch code search and smoothing; the banner
# stamped on a page; and filled copies of sample forms through form
# recognition.
# Usage: run_main_job.sh BUILD_FOLDER [COPIES_OF_THE_BITONAL_PAGE] [SHEETS]
set -euo pipefail
build=${1:?build folder}
copies=${2:-20}
sheets=${3:-16}
root=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-main-XXXXXX)}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build/bin" && pwd)
bad=0

# Every check counts; the job ends with one line that says how it went and
# where its outputs are, also when a step stops it early.
checks=0 failures=0
passed() { checks=$((checks + 1)); }
failed() { checks=$((checks + 1)); failures=$((failures + 1)); bad=1; }
summary() {
  local status=$?
  if [ "$status" = 0 ]; then
    echo "main job: passed ($checks checks), root $root"
  elif [ "$failures" -gt 0 ]; then
    echo "main job: failed ($failures of $checks checks), root $root"
  else
    echo "main job: failed (a step ended with status $status after $checks checks), root $root"
  fi
}
trap summary EXIT

# The scan, on a machine of its own under the job's root: the board sample's
# INI files, the board's slot naming the folder of paper for the feeder.
scanned="$root/scanned"
paper="$root/paper"
rm -rf "$scanned" "$paper"
export ZIVRA_ROOT=$root/scanner
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
scan() {  # KIND SHEETS BACKS duplex|simplex OUTPUT [zvscan options]
  local kind=$1 count=$2 backs=$3 sides=$4 output=$5
  shift 5
  bash "$here/make_scan_pages.sh" "$paper/$kind" "$count" "$kind" "$backs"
  board_slot "$here/sample/board" "ScannerPages=$paper/$kind"
  echo "scan: $count $kind sheets, $sides, into $output"
  local log=$paper/$kind.log codes=()
  "$bin/zvscan" --load "$here/sample/board/START.SCR" "$@" "$output" | tee "$log" && passed || failed
  [ "$kind" = bitonal ] && codes=(--codes "$log")
  bash "$here/check_scan.sh" "${codes[@]}" "$kind" "$output" "$paper/$kind" "$sides" && passed || failed
}
scan bitonal "$sheets" 3 duplex "$scanned/letters.tif"
scan gray 3 2 duplex "$scanned/gray" --gray
scan colour 2 0 simplex "$scanned/colour" --colour --simplex
# The same road through the scan control, as a host form drives it.
echo "scan: through the scan control (examples/forms/scan.zvf)"
ZIVRA_ROOT=$root/control bash "$here/scan_with_control.sh" "$bin" && passed || failed
# The roads an outside application takes: a TWAIN application and an ISIS
# host scan the stack's first sheets (three at most), on a machine of their own.
few="$paper/outside"
mkdir -p "$few"
sheets_made=("$paper/bitonal"/sheet-[0-9][0-9][0-9].pbm)
cp "${sheets_made[@]:0:3}" "$few/"
echo "scan: through a TWAIN application and an ISIS host (examples/scan_outside_roads.sh)"
ZIVRA_ROOT=$root/roads bash "$here/scan_outside_roads.sh" "$bin" "$few" "$root/twain" "$root/isis" && passed || failed

# The conversion host, on the job's root.
export ZIVRA_ROOT=$root
bad=0
mkdir -p "$root/c/WINDOWS"
ini="$root/c/WINDOWS/Zivra200.ini"
if [ ! -f "$ini" ]; then
  # The storage session loads its filters from the build's output folder.
  # The process modules too.
  sed "s|^FilterPath=.*|FilterPath=$(cd "$build/bin" && pwd)|; s|^ZPMPath=.*|ZPMPath=$(cd "$build/bin" && pwd)|" \
    "$(dirname "$0")/sample/Zivra200.ini" > "$ini"
fi
pages="$root/pages"
out="$root/converted"
rm -rf "$pages" "$out"
mkdir -p "$out"
bash "$(dirname "$0")/make_sample_pages.sh" "$pages" "$copies"
"$build/bin/zvconvert" "$out" "$pages"/letter-*
bitonal=("$pages"/letter-bitonal-*.tif "$pages"/letter-g4-*.tif)
document="$out/letters-document.tif"
"$build/bin/zvconvert" --document "$document" "${bitonal[@]}"

# The page clean-up: the noisy scan through IPLImageProcess with the settings
# of sample/cleanup.ini (line removal with character protection), and
# pictures of it before and after.
cleaned="$root/cleaned"
mkdir -p "$cleaned"
"$build/bin/zvconvert" --clean "$here/sample/cleanup.ini" Cleanup "$cleaned" "$pages/noisy-letter.tif"
for f in "$pages/noisy-letter.tif:before" "$cleaned/noisy-letter.tif:after"; do
  tifftopnm "${f%:*}" 2>/dev/null | pamscale 0.25 | pnmtopng > "$cleaned/noisy-letter-${f##*:}.png" 2>/dev/null || true
done
echo "clean-up: pictures in $cleaned/noisy-letter-before.png and noisy-letter-after.png"

# The process-module chain: letter pages at 300 dpi in black frames
# (ImageMagick's and netpbm's, straight and turned 2 degrees) through the
# sample chain of border removal, checked, with pictures before and after.
chained="$root/chained"
rm -rf "$chained" && mkdir -p "$chained/out"
bash "$here/make_framed_pages.sh" "$chained/pages" 2550 3300 2>/dev/null
"$build/bin/zvchain" "$here/sample/border_chain.ini" Chain "$chained/out" "$chained/pages"/*.tif && passed || failed
bash "$here/check_chain.sh" "$chained/out" "$chained/pages" && passed || failed
for f in "$chained/pages"/*.tif; do
  n=$(basename "$f" .tif)
  tifftopnm "$f" 2>/dev/null | pamscale 0.25 | pnmtopng > "$chained/$n-before.png" 2>/dev/null || true
  tifftopnm "$chained/out/$n.tif" 2>/dev/null | pamscale 0.25 | pnmtopng > "$chained/$n-after.png" 2>/dev/null || true
done
echo "chain: pictures in $chained/*-before.png and *-after.png"

# Skewed pages: the straight letter page turned 2 and -5 degrees by
# ImageMagick, through border removal and deskew; each must be measured and
# straightened, with pictures before and after.
skewed="$root/skewed"
rm -rf "$skewed" && mkdir -p "$skewed/out"
framed_pages=("$chained/pages"/page-*.pbm)
straight=${framed_pages[0]}
for a in 2 -5; do
  convert "$straight" -background white -rotate "$a" +repage -threshold 50% -units PixelsPerInch -density 300 \
    -compress Group4 "$skewed/turned$a.tif"
done
"$build/bin/zvchain" "$here/sample/deskew_chain.ini" Chain "$skewed/out" "$skewed"/turned*.tif | tee "$skewed/log" && passed || failed
if [ "$(grep -c ', corrected' "$skewed/log")" != 2 ]; then echo "check: a turned page was not straightened"; failed; else passed; fi
for f in "$skewed"/turned*.tif; do
  n=$(basename "$f" .tif)
  tifftopnm "$f" 2>/dev/null | pamscale 0.25 | pnmtopng > "$skewed/$n-before.png" 2>/dev/null || true
  tifftopnm "$skewed/out/$n.tif" 2>/dev/null | pamscale 0.25 | pnmtopng > "$skewed/$n-after.png" 2>/dev/null || true
done
echo "deskew: pictures in $skewed/*-before.png and *-after.png"

# The banner: the straight letter page stamped by the annotation module, its
# picture left; the stamp must have changed the page.
annotated="$root/annotated"
rm -rf "$annotated" && mkdir -p "$annotated/out"
convert "$straight" -units PixelsPerInch -density 300 -compress Group4 "$annotated/letter.tif"
"$build/bin/zvchain" "$here/sample/annot_chain.ini" Chain "$annotated/out" "$annotated/letter.tif" && passed || failed
if [ "$(tifftopnm "$annotated/letter.tif" 2>/dev/null | md5sum)" = "$(tifftopnm "$annotated/out/letter.tif" 2>/dev/null | md5sum)" ]; then
  echo "check: the annotated page has no banner"; failed
else
  passed
fi
tifftopnm "$annotated/out/letter.tif" 2>/dev/null | pamcut 0 0 2550 400 | pamscale 0.5 | pnmtopng > "$annotated/letter-banner.png" 2>/dev/null || true
echo "annot: picture in $annotated/letter-banner.png"

# Barcodes: Code 39 and Codabar symbols drawn by zint pasted into the
# straight letter page, the page turned by ImageMagick, read through the
# barcode chain; each page's line must name both texts.
barcoded="$root/barcodes"
rm -rf "$barcoded" && mkdir -p "$barcoded/out"
zint -b 8 --scale=2 --notext --height=60 -d "ZIVRA-39" -o "$barcoded/c39.png" >/dev/null
zint -b 18 --scale=2 --notext --height=60 -d "A31415B" -o "$barcoded/codabar.png" >/dev/null
for turn in 0 90 180 270; do
  convert "$straight" "$barcoded/c39.png" -geometry +300+40 -composite "$barcoded/codabar.png" \
    -geometry +300+3120 -composite -rotate "$turn" -threshold 50% -units PixelsPerInch -density 300 \
    -compress Group4 "$barcoded/letter-$turn.tif"
done
"$build/bin/zvchain" "$here/sample/barcode_chain.ini" Chain "$barcoded/out" "$barcoded"/letter-*.tif \
  | tee "$barcoded/log" && passed || failed
if [ "$(grep -c '"ZIVRA-39"' "$barcoded/log")" != 4 ] || [ "$(grep -c '"31415"' "$barcoded/log")" != 4 ]; then
  echo "check: a turned page's barcodes are not all read"; failed
else
  passed
fi

# Forms at 300 dpi: the sample forms drawn by netpbm, their filled, moved,
# speckled and turned copies through the form recognition chain; each copy
# must name its own form first.
formed="$root/forms"
rm -rf "$formed" && mkdir -p "$formed/out"
bash "$here/make_form_pages.sh" "$formed" 2550 3300 2>/dev/null
cp "$here/sample/form_chain.ini" "$formed/"
"$build/bin/zvchain" "$formed/form_chain.ini" Chain "$formed/out" "$formed"/*-{filled,moved,noisy,turned}.tif \
  | tee "$formed/log" && passed || failed
for pair in invoice:invoice order:twopage:1 survey:twopage:2; do
  page=${pair%%:*} form=${pair#*:}
  if [ "$(grep -Ec "/$page-[a-z]+.tif .*; forms: $form [0-9]+ " "$formed/log")" != 4 ]; then
    echo "check: a copy of $page is not recognised as its form"; failed
  else
    passed
  fi
done

# Every output opens with libtiff; bitonal pages keep every pixel.
for f in "$out"/*.tif; do
  if ! tiffinfo -D "$f" >/dev/null 2>&1; then
    echo "check: $f does not open with tiffinfo"; failed
  else
    passed
  fi
done
for f in "$pages"/letter-bitonal-*.tif "$pages"/letter-g4-*.tif; do
  o="$out/$(basename "$f")"
  if [ "$(tifftopnm "$f" 2>/dev/null | md5sum)" != "$(tifftopnm "$o" 2>/dev/null | md5sum)" ]; then
    echo "check: $o differs from its source"; failed
  else
    passed
  fi
done
if ! tiffinfo -D "$cleaned/noisy-letter.tif" >/dev/null 2>&1; then
  echo "check: the cleaned page does not open with tiffinfo"; failed
else
  passed
fi
# The letters the ruled lines crossed keep their strokes (make_sample_pages.sh
# draws the lines at these rows).
bash "$here/check_crossed_letters.sh" "$pages/letter-bitonal-001.tif" "$cleaned/noisy-letter.tif" \
  480 1080 1680 2280 2880 && passed || failed
# The document holds every bitonal page, in order, each equal to its source.
split="$root/split"
rm -rf "$split" && mkdir -p "$split"
tiffsplit "$document" "$split/page-"
parts=("$split"/page-*.tif)
if [ "${#parts[@]}" != "${#bitonal[@]}" ]; then
  echo "check: $document holds ${#parts[@]} pages, not ${#bitonal[@]}"; failed
else
  for i in "${!bitonal[@]}"; do
    if [ "$(tifftopnm "${bitonal[$i]}" 2>/dev/null | md5sum)" != "$(tifftopnm "${parts[$i]}" 2>/dev/null | md5sum)" ]; then
      echo "check: page $((i + 1)) of $document differs from ${bitonal[$i]}"; failed
    else
      passed
    fi
  done
fi
[ "$bad" = 0 ] && echo "check: every output opens with tiffinfo; bitonal outputs and the ${#bitonal[@]} pages of the document equal their sources pixel for pixel"

# What the display draws: a bitonal page as gray and a colour page, each
# fitted into an 850 x 1100 window, saved as pictures of the window.
pictures="$root/pictures"
mkdir -p "$pictures"
first() {
  local found=("$pages"/$1)
  [ -e "${found[0]}" ] && echo "${found[0]}"
}
# PAGE [gray]: the page fitted by zvshow, then by the view control.
show_page() {
  local page=$1 gray=${2:-}
  [ -n "$page" ] || return 0
  "$build/bin/zvshow" "$page" 850 1100 "$pictures/$(basename "${page%.*}").png" ${gray:+"$gray"} && passed || failed
  # The same page through the view control, fitted into its 850 x 1100 window.
  "$build/bin/zvview" --fit-width --fit-height ${gray:+--gray} "$page" "$pictures/view-$(basename "${page%.*}").png" && passed || failed
}
show_page "$(first 'letter-bitonal-*.tif')" gray
show_page "$(first 'letter-colour-*.tif')"

# What a printer prints: the same two pages on a monochrome letter printer
# at 300 dpi (the colour page goes as a bitonal copy), left by the spooler
# as PNG pictures in the job's folder.
printed=()
for page in "$(first 'letter-bitonal-*.tif')" "$(first 'letter-colour-*.tif')"; do
  [ -n "$page" ] && printed+=("$page")
done
if [ "${#printed[@]}" -gt 0 ]; then
  "$build/bin/zvprint" --install "Zivra Page Printer" "${printed[@]}" && passed || failed
fi
# The same two pages through the print control, as a host form drives it
# (examples/forms/print.zvf): printed, and printed to file into one document,
# both roads giving the same pictures.
if [ "${#printed[@]}" = 2 ]; then
  echo "print: through the print control (examples/forms/print.zvf)"
  ZIVRA_ROOT=$root/print bash "$here/print_with_control.sh" "$bin" 300 "${printed[@]}" && passed || failed
fi
exit $((failures > 0))
