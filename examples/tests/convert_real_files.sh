#!/usr/bin/env bash
# Pages as libtiff's tools and netpbm write them, through the example host
# zvconvert: multi-strip, RGB and fill-order-2 JPEG pages, palette pages,
# PackBits and LZW pages and a damaged G4 page. Lossless outputs must equal
# their sources, JPEG outputs come within 30 dB PSNR of theirs with the
# photometric tag their data needs, and a failed page leaves no file and
# names its status's text; in a document job a failed page is taken out and
# the pages around it go in.
# Usage: convert_real_files.sh OUTPUT_FOLDER_OF_THE_BUILD
set -euo pipefail
bin=${1:?output folder of the build}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zivra-real-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS" "$work/in" "$work/out"
cd "$work/in"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Sources.
pgmramp -lr 300 200 > gray.pgm
pgmramp -diagonal 300 200 | pgmtoppm darkblue-lightyellow > colour.ppm
pnmtotiff -none gray.pgm > g.tif 2>/dev/null
pnmtotiff -none -truecolor colour.ppm > rgb.tif 2>/dev/null
tiffcp -c jpeg -r 16 g.tif jpeg_strips.tif
tiffcp -c jpeg:r -r 64 rgb.tif jpeg_rgb.tif
tiffcp -c jpeg:r -r 200 rgb.tif jpeg_rgb_one_strip.tif
tiffcp -c jpeg -r 64 rgb.tif jpeg_ycbcr.tif
tiffcp -c jpeg -r 200 rgb.tif jpeg_ycbcr_one_strip.tif
tiffcp -c jpeg -r 200 g.tif jpeg_fill2.tif
tiffset -s 266 2 jpeg_fill2.tif
pnmquant 32 colour.ppm > palette.ppm 2>/dev/null
pnmtotiff -none palette.ppm > palette.tif 2>/dev/null
pbmtext -nomargins "zivra packbits page" > text.pbm 2>/dev/null
pnmtotiff -packbits text.pbm > packbits.tif 2>/dev/null
pnmtotiff -none text.pbm > text.tif 2>/dev/null
tiffcp -c lzw text.tif lzw_bitonal.tif
tiffcp -c lzw g.tif lzw_gray.tif
tiffcp -c lzw rgb.tif lzw_colour.tif
# A G4 page with 8 bytes zeroed in the middle of its strip.
pbmmake -white 1700 2200 | pnmpaste text.pbm 100 100 | pnmpaste -replace text.pbm 100 1500 > page.pbm
pnmtotiff -g4 page.pbm > broken_g4.tif 2>/dev/null
read -r offset bytes < <(tiffinfo -s broken_g4.tif 2>/dev/null | tr -d '[],' | awk '$1 == "0:" { print $2, $3 }')
dd if=/dev/zero of=broken_g4.tif bs=1 seek=$((offset + bytes / 2)) count=8 conv=notrunc 2>/dev/null

report=$work/report.txt
"$bin/zvconvert" "$work/out" "$work"/in/*.tif > "$report" || true

# The photometric tag libtiff reads.
photometric() { tiffinfo "$1" 2>/dev/null | sed -n 's/^ *Photometric Interpretation: //p' | head -1; }
# The pixels of a TIFF page as a PNM picture (YCbCr through libtiff's RGBA
# reader, which netpbm lacks).
pixels() {
  if [ "$(photometric "$1")" = YCbCr ]; then
    tiff2rgba "$1" "$work/rgba.tif" && tifftopnm "$work/rgba.tif"
  else
    tifftopnm "$1"
  fi 2>/dev/null
}
# The smallest PSNR over the components; "inf" counts as high.
psnr_at_least() {
  local got
  got=$( (pnmpsnr -machine -rgb "$1" <(pixels "$2") 2>/dev/null || true) |
    tr ' ' '\n' | sed 's/inf/999/' | sort -n | head -1)
  awk -v g="${got:-0}" -v want="$3" 'BEGIN { exit !(g >= want) }' || bad "$2: PSNR $got below $3 dB"
}
same_pixels() {
  [ "$(tifftopnm "$1" 2>/dev/null | md5sum)" = "$(tifftopnm "$2" 2>/dev/null | md5sum)" ] || bad "$2 differs from $1"
}
converted() {
  grep -q "/$1.tif -> .*bytes, [0-9.]* ms\$" "$report" || bad "$1 did not convert: $(grep "/$1.tif " "$report")"
}

for page in jpeg_strips jpeg_fill2; do
  converted $page
  psnr_at_least gray.pgm "$work/out/$page.tif" 30
  [ "$(photometric "$work/out/$page.tif")" = "min-is-black" ] || bad "$page photometric $(photometric "$work/out/$page.tif")"
done
for page in jpeg_rgb jpeg_rgb_one_strip jpeg_ycbcr jpeg_ycbcr_one_strip lzw_colour; do
  converted $page
  psnr_at_least colour.ppm "$work/out/$page.tif" 30
done
converted palette
psnr_at_least palette.ppm "$work/out/palette.tif" 30
case "$(photometric "$work/out/palette.tif")" in
  YCbCr|RGB*) ;;
  *) bad "palette page photometric $(photometric "$work/out/palette.tif")" ;;
esac
converted lzw_gray
psnr_at_least gray.pgm "$work/out/lzw_gray.tif" 30
for page in packbits lzw_bitonal; do
  converted $page
  same_pixels text.tif "$work/out/$page.tif"
done

# A BMP page after a TIFF page (netpbm's 1-bit BMP): its filter is loaded
# when it comes, and it converts like the TIFF one.
ppmtobmp text.pbm > "$work/text.bmp" 2>/dev/null
"$bin/zvconvert" "$work/out" "$work/in/text.tif" "$work/text.bmp" > "$work/bmp_report.txt" ||
  bad "a TIFF and a BMP page: $(cat "$work/bmp_report.txt")"
same_pixels text.tif "$work/out/text-bmp.tif"

# A batch of TIFF pages starts without what it does not use: the BMP filter,
# and the font and PNG libraries that only drawing and pictures need.
loaded=$(LD_DEBUG=files "$bin/zvconvert" "$work/out" "$work/in/text.tif" 2>&1 >/dev/null |
  sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u)
for unused in ZBMP32.FLT libfreetype libpng16; do
  ! grep -qi "$unused" <<< "$loaded" || bad "a TIFF page loaded $unused"
done

# The damaged page fails with its status and its text, and leaves no file.
grep -q "/broken_g4.tif -> .* FAILED status -22 ([A-Za-z].*)$" "$report" || bad "broken G4: $(grep broken_g4 "$report")"
[ ! -e "$work/out/broken_g4.tif" ] || bad "the failed page left broken_g4.tif behind"

# A document job keeps its document open from page to page: a page that
# fails first or between two others is taken out, the pages around it go in
# in their order, and the document stays whole. The damaged page comes in
# strips, so its data are decoded (and fail) on the way in.
doc=$work/doc
mkdir -p "$doc"
# The document road's storage session loads the filters the sample's
# Zivra200.ini lists, from this build.
sed "s|^FilterPath=.*|FilterPath=$(cd "$bin" && pwd)|" "$here/../sample/Zivra200.ini" \
  > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
pnmtotiff -g4 "$work/in/page.pbm" > "$doc/page.tif" 2>/dev/null
tiffcp -c g4 -r 64 "$doc/page.tif" "$doc/broken_strips.tif"
read -r offset bytes < <(tiffinfo -s "$doc/broken_strips.tif" 2>/dev/null | tr -d '[],' | awk '$1 == "1:" { print $2, $3 }')
dd if=/dev/zero of="$doc/broken_strips.tif" bs=1 seek=$((offset + bytes / 2)) count=8 conv=notrunc 2>/dev/null
# document_pages DOCUMENT SOURCE...: the document holds exactly these pages.
document_pages() {
  local document=$1 i=0 part
  shift
  rm -rf "$doc/split" && mkdir "$doc/split"
  tiffsplit "$document" "$doc/split/p-" 2>/dev/null || { bad "$document: tiffsplit refuses it"; return; }
  for part in "$doc"/split/p-*; do
    i=$((i + 1))
    [ $i -le $# ] && same_pixels "${!i}" "$part"
  done
  [ $i -eq $# ] || bad "$document holds $i pages, not $#"
}
for case in middle first; do
  pages=("$work/in/text.tif" "$doc/broken_strips.tif" "$doc/page.tif")
  kept=("$work/in/text.tif" "$doc/page.tif")
  [ $case = first ] && pages=("$doc/broken_strips.tif" "$work/in/text.tif") kept=("$work/in/text.tif")
  ! "$bin/zvconvert" --document "$doc/$case.tif" "${pages[@]}" > "$doc/$case.txt" ||
    bad "a document job with a damaged page ($case) reported success"
  grep -q "/broken_strips.tif -> .* FAILED status -22" "$doc/$case.txt" ||
    bad "the damaged page ($case) did not fail: $(cat "$doc/$case.txt")"
  document_pages "$doc/$case.tif" "${kept[@]}"
done

[ "$fail" = 0 ] || { cat "$report"; exit 1; }
echo "real files: every page converted as it should"
