#!/usr/bin/env bash
# Makes pages as a scanner with a black background delivers them: a letter
# page of text framed in black by ImageMagick (convert -bordercolor black
# -border) and by netpbm (pnmpad -black), once straight and once turned 2
# degrees, each as a G4 TIFF file. Beside each framed page FOLDER/page-NAME.pbm
# is the page before framing, and FOLDER/frames lists "NAME BORDER MARGIN"
# per page: the frame's width on every side, and how far in from the page's
# edges its text must stay as it was (past the black corners of a turned
# sheet).
#   turned-white: the page turned with white corners, then framed;
#   turned-black: the page turned on black, as a skewed sheet on the
#                 scanner's background, then framed.
# Usage: make_framed_pages.sh FOLDER [WIDTH HEIGHT]   (default 850 x 1100)
set -euo pipefail
dir=${1:?folder}
width=${2:-850}
height=${3:-1100}
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  echo "A page framed by the scanner's black background."
  echo
  for i in $(seq 1 12); do echo "Line $i: the border goes, every letter of the text stays."; done
} | pbmtext > "$work/text.pbm"
# The text on a white page, clear of its edges.
pamscale -xyfit $((width * 8 / 10)) $((height * 8 / 10)) "$work/text.pbm" \
  | pamthreshold -simple -threshold 0.5 \
  | pnmpad -white -width "$width" -height "$height" -halign 0.5 -valign 0.4 > "$work/page.pbm"

border=$((width / 14))
: > "$dir/frames"
frame() {  # NAME PAGE.pbm BORDER TOOL [MARGIN]
  local name=$1 page=$2 b=$3 tool=$4 margin=${5:-0}
  cp "$page" "$dir/page-$name.pbm"
  if [ "$tool" = magick ]; then
    convert "$page" -bordercolor black -border "$b" -compress Group4 "$dir/$name.tif"
  else
    pnmpad -black -left "$b" -right "$b" -top "$b" -bottom "$b" "$page" | pnmtotiff -g4 > "$dir/$name.tif" 2>/dev/null
  fi
  echo "$name $b $margin" >> "$dir/frames"
}
frame framed-magick "$work/page.pbm" "$border" magick
frame framed-netpbm "$work/page.pbm" $((border * 2 / 3)) netpbm
convert "$work/page.pbm" -background white -rotate 2 -threshold 50% "$work/turned-white.pbm"
frame turned-white "$work/turned-white.pbm" "$border" magick
convert "$work/page.pbm" -background black -rotate 2 -threshold 50% "$work/turned-black.pbm"
frame turned-black "$work/turned-black.pbm" "$border" netpbm $((height / 25))
