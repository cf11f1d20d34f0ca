#!/usr/bin/env bash
# Makes the main job's sample pages with netpbm: a letter page of text at
# 300 dpi (2550 x 3300), bitonal, gray and colour, as uncompressed TIFF and
# as BMP, plus a G4 TIFF. Usage: make_sample_pages.sh FOLDER [COPIES]
set -euo pipefail
dir=${1:?folder}
copies=${2:-1}
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  echo "Dear reader,"
  echo
  for i in $(seq 1 14); do
    echo "Line $i of a letter page: pages arrive at two hundred a minute,"
    echo "each one read, converted and stored before the next one comes."
  done
  echo
  echo "Yours faithfully, the scanning desk"
} > "$work/letter.txt"

pbmtext < "$work/letter.txt" > "$work/text.pbm"
# Scaled onto a letter page at 300 dpi: a gray page with soft edges.
pamscale -xyfit 2400 3150 "$work/text.pbm" | pnmpad -white -width 2550 -height 3300 -halign 0.5 -valign 0.3 \
  | pgmtopgm > "$work/gray.pgm" 2>/dev/null || \
  pamscale -xyfit 2400 3150 "$work/text.pbm" | pnmpad -white -width 2550 -height 3300 > "$work/gray.pgm"
pamthreshold -simple -threshold 0.5 "$work/gray.pgm" > "$work/bitonal.pbm"
pgmtoppm darkblue-lightyellow "$work/gray.pgm" > "$work/colour.ppm"

for n in $(seq 1 "$copies"); do
  sfx=$(printf '%03d' "$n")
  pnmtotiff -none -xresolution 300 -yresolution 300 "$work/bitonal.pbm" > "$dir/letter-bitonal-$sfx.tif" 2>/dev/null
  if [ "$n" = 1 ]; then
    pnmtotiff -g4 -xresolution 300 -yresolution 300 "$work/bitonal.pbm" > "$dir/letter-g4-$sfx.tif" 2>/dev/null
    pnmtotiff -none -xresolution 300 -yresolution 300 "$work/gray.pgm" > "$dir/letter-gray-$sfx.tif" 2>/dev/null
    pnmtotiff -none -xresolution 300 -yresolution 300 -truecolor "$work/colour.ppm" > "$dir/letter-colour-$sfx.tif" 2>/dev/null
    ppmtobmp -bpp 24 "$work/colour.ppm" > "$dir/letter-colour-$sfx.bmp" 2>/dev/null
  fi
done
