#!/usr/bin/env bash
# Checks the pages zvchain wrote from make_framed_pages.sh's pages: each
# opens with libtiff's tools, has the size of the framed page, no black in
# the frame's bands, and inside them the page before framing, pixel for
# pixel (up to the page's margin from make_framed_pages.sh).
# Usage: check_chain.sh OUTPUT_DIR PAGES_DIR
set -euo pipefail
out=${1:?output folder}
pages=${2:?pages folder}
bad=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
white() { [ "$(pamsumm -min -brief "$1" 2>/dev/null)" = 1 ]; }  # no sample 0 (black)
while read -r name b margin; do
  f="$out/$name.tif"
  if ! tifftopnm "$f" > "$work/after.pbm" 2>/dev/null; then
    echo "check: $f does not open with tifftopnm"; bad=1; continue
  fi
  read -r w h < <(pamfile "$work/after.pbm" | sed -E 's/.* ([0-9]+) by ([0-9]+).*/\1 \2/')
  read -r pw ph < <(pamfile "$pages/page-$name.pbm" | sed -E 's/.* ([0-9]+) by ([0-9]+).*/\1 \2/')
  if [ "$w" != $((pw + 2 * b)) ] || [ "$h" != $((ph + 2 * b)) ]; then
    echo "check: $f is $w x $h, not the framed page's size"; bad=1; continue
  fi
  for band in "0 0 $w $b" "0 $((h - b)) $w $b" "0 0 $b $h" "$((w - b)) 0 $b $h"; do
    set -- $band
    pnmcut -left "$1" -top "$2" -width "$3" -height "$4" "$work/after.pbm" > "$work/band.pbm"
    white "$work/band.pbm" || { echo "check: $name keeps black in its band at $band"; bad=1; }
  done
  pnmcut -left $((b + margin)) -top $((b + margin)) -width $((pw - 2 * margin)) -height $((ph - 2 * margin)) \
    "$work/after.pbm" | pamtopnm > "$work/inside.pbm"
  pnmcut -left "$margin" -top "$margin" -width $((pw - 2 * margin)) -height $((ph - 2 * margin)) \
    "$pages/page-$name.pbm" | pamtopnm > "$work/before.pbm"
  if ! cmp -s "$work/inside.pbm" "$work/before.pbm"; then
    echo "check: $name differs inside its frame from the page before framing"; bad=1
  fi
done < "$pages/frames"
[ "$bad" = 0 ] && echo "check: $(wc -l < "$pages/frames") framed pages: no black in their bands, the page inside as it was"
exit "$bad"
