#!/usr/bin/env bash
# Makes the paper for the scanner stand-in's feeder with netpbm: SHEETS
# letter pages at 300 dpi (2550 x 3300), each a page of text with its own
# sheet number in large print, as PBM (bitonal), PGM (gray) or PPM (colour).
# Every BACKS-th sheet also gets a back, "sheet-NNN-back", with a text of
# its own; the others have none (a duplex scan finds their backs blank).
# Every page carries two barcodes drawn by zint at the top right, a Code 39
# "ZV-<NNN>-F" (or "-B" on a back) above a Code 128 "sheet <NNN> front" (or
# "back"); their texts are listed in "sheet-NNN.codes" (or
# "sheet-NNN-back.codes") beside the page, one a line.
# Usage: make_scan_pages.sh FOLDER SHEETS [bitonal|gray|colour] [BACKS]
set -euo pipefail
dir=${1:?folder}
sheets=${2:?sheets}
kind=${3:-bitonal}
backs=${4:-3}
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  for i in $(seq 1 16); do
    echo "Line $i of a scanned letter: the feeder takes the sheets one by one"
    echo "and the board codes each side before the host stores it."
  done
} > "$work/letter.txt"
case "$kind" in
  bitonal) ext=pbm ;;
  gray) ext=pgm ;;
  colour) ext=ppm ;;
  *) echo "make_scan_pages.sh: unknown kind $kind" >&2; exit 2 ;;
esac
pbmtext < "$work/letter.txt" | pamscale -xyfit 2300 2500 2>/dev/null | pnmpad -white -width 2550 -height 3300 \
  -halign 0.5 -valign 0.8 | pamthreshold -simple -threshold 0.5 | pamtopnm > "$work/text.pbm"

# A zint symbol as a bitonal PBM: SYMBOLOGY TEXT FILE.
symbol() {
  zint -b "$1" --scale=2 --notext --height=60 -d "$2" -o "$work/symbol.png" >/dev/null
  pngtopnm "$work/symbol.png" | ppmtopgm | pamthreshold -simple -threshold 0.5 | pamtopnm > "$3"
}

# A page: the text with a heading and the two barcodes pasted in, in the
# kind asked for: HEADING FILE CODE39 CODE128.
page() {
  pbmtext "$1" | pamscale 6 2>/dev/null | pamthreshold -simple -threshold 0.5 | pamtopnm > "$work/heading.pbm"
  symbol 8 "$3" "$work/code39.pbm"
  symbol 20 "$4" "$work/code128.pbm"
  pnmpaste -and "$work/heading.pbm" 150 150 "$work/text.pbm" | pnmpaste -and "$work/code39.pbm" 1500 150 |
    pnmpaste -and "$work/code128.pbm" 1500 420 > "$work/bitonal.pbm"
  printf '%s\n%s\n' "$3" "$4" > "${2%.*}.codes"
  case "$kind" in
    bitonal) cp "$work/bitonal.pbm" "$2" ;;
    gray) pnmdepth 255 "$work/bitonal.pbm" 2>/dev/null | pnmsmooth 2>/dev/null > "$2" ;;
    colour) pnmdepth 255 "$work/bitonal.pbm" 2>/dev/null | pnmsmooth 2>/dev/null | pgmtoppm darkblue-lightyellow > "$2" ;;
  esac
}

# Numbers as wide as the largest, three digits at least, so that the file
# names sort in sheet order.
width=${#sheets}
[ "$width" -ge 3 ] || width=3
for n in $(seq 1 "$sheets"); do
  sfx=$(printf '%0*d' "$width" "$n")
  page "Sheet $n" "$dir/sheet-$sfx.$ext" "ZV-$sfx-F" "sheet $sfx front"
  if [ "$backs" -gt 0 ] && [ $((n % backs)) = 0 ]; then
    page "Back of sheet $n" "$dir/sheet-$sfx-back.$ext" "ZV-$sfx-B" "sheet $sfx back"
  fi
done
