#!/usr/bin/env bash
# The main job: makes a batch of sample letter pages (bitonal, gray and
# colour, TIFF and BMP) and converts them with the example host zvconvert:
# bitonal pages to G4 TIFF, gray and colour pages to JPEG in TIFF. Every
# output is then opened with libtiff's tools; lossless outputs are compared
# pixel for pixel with their sources.
# Usage: run_main_job.sh BUILD_FOLDER [COPIES_OF_THE_BITONAL_PAGE]
set -euo pipefail
build=${1:?build folder}
copies=${2:-20}
root=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-main-XXXXXX)}
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS"
ini="$root/c/WINDOWS/Zivra200.ini"
if [ ! -f "$ini" ]; then
  cp "$(dirname "$0")/sample/Zivra200.ini" "$ini"
fi
# The filters installed where the INI's FilterPath (C:\ZIVRA\BIN) says.
mkdir -p "$root/c/ZIVRA/BIN"
ln -sf "$(cd "$build/bin" && pwd)"/*.FLT "$root/c/ZIVRA/BIN/"
pages="$root/pages"
out="$root/converted"
rm -rf "$pages" "$out"
mkdir -p "$out"
bash "$(dirname "$0")/make_sample_pages.sh" "$pages" "$copies"
"$build/bin/zvconvert" "$out" "$pages"/letter-*

# The page clean-up: the noisy scan through IPLImageProcess with the settings
# of sample/cleanup.ini, and pictures of it before and after.
here=$(cd "$(dirname "$0")" && pwd)
cleaned="$root/cleaned"
mkdir -p "$cleaned"
"$build/bin/zvconvert" --clean "$here/sample/cleanup.ini" Cleanup "$cleaned" "$pages/noisy-letter.tif"
for f in "$pages/noisy-letter.tif:before" "$cleaned/noisy-letter.tif:after"; do
  tifftopnm "${f%:*}" 2>/dev/null | pamscale 0.25 | pnmtopng > "$cleaned/noisy-letter-${f##*:}.png" 2>/dev/null || true
done
echo "clean-up: pictures in $cleaned/noisy-letter-before.png and noisy-letter-after.png"

# Every output opens with libtiff; bitonal pages keep every pixel.
bad=0
for f in "$out"/*.tif; do
  if ! tiffinfo -D "$f" >/dev/null 2>&1; then
    echo "check: $f does not open with tiffinfo"; bad=1
  fi
done
for f in "$pages"/letter-bitonal-*.tif "$pages"/letter-g4-*.tif; do
  o="$out/$(basename "$f")"
  if [ "$(tifftopnm "$f" 2>/dev/null | md5sum)" != "$(tifftopnm "$o" 2>/dev/null | md5sum)" ]; then
    echo "check: $o differs from its source"; bad=1
  fi
done
if ! tiffinfo -D "$cleaned/noisy-letter.tif" >/dev/null 2>&1; then
  echo "check: the cleaned page does not open with tiffinfo"; bad=1
fi
[ "$bad" = 0 ] && echo "check: every output opens with tiffinfo; bitonal outputs equal their sources pixel for pixel"
exit "$bad"
