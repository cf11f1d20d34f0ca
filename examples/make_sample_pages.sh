#!/usr/bin/env bash
# Makes the main job's sample pages with netpbm: a letter page of text at
# 300 dpi (2550 x 3300), bitonal, gray and colour, as uncompressed TIFF and
# as BMP, plus a G4 TIFF, and a noisy scan of the bitonal page (dark
# margins, ruled lines, specks) as noisy-letter.tif.
# Usage: make_sample_pages.sh FOLDER [COPIES]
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

# The noisy scan: black margins, five ruled lines, a stem down the left and
# specks, each laid onto the page (netpbm's -and keeps the black of both).
pbmmake -black 40 3300 > "$work/margin.pbm"
pbmmake -black 2100 3 > "$work/rule.pbm"
pbmmake -black 3 2700 > "$work/stem.pbm"
pbmmake -black 2 2 > "$work/speck.pbm"
pamtopnm "$work/bitonal.pbm" > "$work/noisy.pbm"
add() {
  pnmpaste -and "$work/$1.pbm" "$2" "$3" "$work/noisy.pbm" > "$work/next.pbm"
  mv "$work/next.pbm" "$work/noisy.pbm"
}
add margin 0 0
add margin 2510 0
for y in 480 1080 1680 2280 2880; do add rule 225 "$y"; done
add stem 150 300
for i in $(seq 1 60); do add speck $(( (i * 997) % 2400 + 60 )) $(( (i * 1901) % 3200 + 40 )); done
pnmtotiff -none -xresolution 300 -yresolution 300 "$work/noisy.pbm" > "$dir/noisy-letter.tif" 2>/dev/null
