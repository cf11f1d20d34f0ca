#!/usr/bin/env bash
# Pages as libtiff's tools and netpbm write them, through the example host
# zvconvert: multi-strip, RGB and fill-order-2 JPEG pages, palette pages,
# PackBits and LZW pages and a damaged G4 page. Lossless outputs must equal
# their sources, JPEG outputs come within 30 dB PSNR of theirs with the
# photometric tag their data needs, and a failed page leaves no file and
# names its status's text.
# Usage: convert_real_files.sh OUTPUT_FOLDER_OF_THE_BUILD
set -euo pipefail
bin=${1:?output folder of the build}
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

# The damaged page fails with its status and its text, and leaves no file.
grep -q "/broken_g4.tif -> .* FAILED status -22 ([A-Za-z].*)$" "$report" || bad "broken G4: $(grep broken_g4 "$report")"
[ ! -e "$work/out/broken_g4.tif" ] || bad "the failed page left broken_g4.tif behind"

[ "$fail" = 0 ] || { cat "$report"; exit 1; }
echo "real files: every page converted as it should"
