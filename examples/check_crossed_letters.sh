#!/usr/bin/env bash
# Whether the clean-up kept the letters that ruled lines crossed: around each
# ruled line of the noisy page (make_sample_pages.sh draws them 3 lines thick
# from column 225 to 2324), the cleaned page must hold the text strokes the
# page held before the line was drawn. A band of the line and a few lines
# either side is compared with the same band of the clean letter page: at
# least 80 % of the text's black pixels there must be black after the
# clean-up too. Line removal without character protection cuts every stroke
# the line crosses and keeps about half of them; with it, only the parts of
# strokes that lie along the line itself go with it.
# Usage: check_crossed_letters.sh LETTER_PAGE CLEANED_PAGE Y...
set -uo pipefail
letter=${1:?letter page}
cleaned=${2:?cleaned page}
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tifftopnm "$letter" >"$work/letter.pbm" 2>/dev/null || { echo "check: $letter does not decode"; exit 1; }
tifftopnm "$cleaned" >"$work/cleaned.pbm" 2>/dev/null || { echo "check: $cleaned does not decode"; exit 1; }
# The black pixels of a PBM band (netpbm's sum counts white as 1).
black() { pamsumm -sum -brief "$1" | awk -v n="$2" '{ printf "%d\n", n - $1 }'; }
bad=0 band_top= width=2100 height=13
for y in "$@"; do
  band_top=$((y - 5))
  pamcut -left 225 -top "$band_top" -width "$width" -height "$height" "$work/letter.pbm" >"$work/before.pbm"
  pamcut -left 225 -top "$band_top" -width "$width" -height "$height" "$work/cleaned.pbm" >"$work/after.pbm"
  # Strokes kept: black in both.
  pnmpaste -or "$work/after.pbm" 0 0 "$work/before.pbm" >"$work/both.pbm"
  text=$(black "$work/before.pbm" $((width * height)))
  kept=$(black "$work/both.pbm" $((width * height)))
  if [ "$text" -gt 0 ] && [ $((kept * 100)) -lt $((text * 80)) ]; then
    echo "check: the line at $y cut the letters: $kept of $text text pixels kept"
    bad=1
  else
    echo "check: the line at $y: $kept of $text text pixels kept"
  fi
done
exit "$bad"
