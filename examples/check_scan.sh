#!/usr/bin/env bash
# Checks what zvscan wrote against the paper it was given (a folder as
# make_scan_pages.sh makes it): every output opens with libtiff's tools and
# holds one page per scanned side, in order. Bitonal: the pages of the
# document equal, pixel for pixel, the page files the scanner stand-in
# delivered (a sheet without a back file has an all-white back). Gray and
# colour: each JPEG page decodes at the size of its source and close to it
# (at least 30 dB PSNR).
# With --codes LOG (zvscan's output): the barcodes zvscan printed for each
# side are the ones put on it (the page's ".codes" file beside it), in any
# order; a side without a page (a blank back) prints none.
# Usage: check_scan.sh [--codes LOG] bitonal DOCUMENT PAPER duplex|simplex [SHEETS]
#        check_scan.sh [--codes LOG] gray|colour FOLDER PAPER duplex|simplex [SHEETS]
# SHEETS: how many sheets were scanned (default: every sheet of PAPER).
set -uo pipefail
log=
if [ "${1:-}" = --codes ]; then
  log=${2:?zvscan output}
  shift 2
fi
kind=${1:?kind}
out=${2:?output}
paper=${3:?paper folder}
sides=${4:?duplex or simplex}
fronts=()
for f in "$paper"/sheet-[0-9]*.p?m; do
  [[ $f == *-back.* ]] || fronts+=("$f")
done
sheets=${5:-${#fronts[@]}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
complain() { echo "check: $*"; bad=1; }

# The sides in the order the scanner delivers them: front, then back.
# Each with the name zvscan gives its JPEG page and the one it gives the side
# in its lines.
expected=()
names=()
sides_said=()
for ((i = 0; i < sheets; i++)); do
  front=${fronts[$i]}
  expected+=("$front")
  names+=("$(printf 'sheet-%03d-front.tif' $((i + 1)))")
  sides_said+=("sheet $((i + 1)) front")
  if [ "$sides" = duplex ]; then
    back=${front%.*}-back.${front##*.}
    [ -f "$back" ] && expected+=("$back") || expected+=(blank)
    names+=("$(printf 'sheet-%03d-back.tif' $((i + 1)))")
    sides_said+=("sheet $((i + 1)) back")
  fi
done

# The codes of each side: those printed against those on its page, both
# sorted, one a line.
if [ -n "$log" ]; then
  for i in "${!expected[@]}"; do
    page=${expected[$i]}
    put=
    [ "$page" != blank ] && [ -f "${page%.*}.codes" ] && put=$(sort "${page%.*}.codes")
    printed=$(grep "^${sides_said[$i]} codes: " "$log" | head -n 1 | sed "s/^${sides_said[$i]} codes: //" |
      grep -o '"[^"]*"' | sed 's/^"//; s/"$//' | sort)
    [ "$printed" = "$put" ] ||
      complain "${sides_said[$i]}: the codes printed ($(paste -sd '|' <<<"$printed")) are not those on its page ($(paste -sd '|' <<<"$put"))"
  done
  [ "$bad" = 0 ] && echo "check: the codes printed for the ${#expected[@]} sides are those on their pages"
fi

# A page as plain netpbm bytes: the file, or white for a blank back.
source_pnm() {
  if [ "$1" != blank ]; then pamtopnm < "$1"; return; fi
  case "$kind" in
    bitonal) pbmmake -white 2550 3300 ;;
    gray) pgmmake 1 2550 3300 ;;
    colour) ppmmake white 2550 3300 ;;
  esac
}

if [ "$kind" = bitonal ]; then
  tiffinfo -D "$out" > /dev/null 2>&1 || complain "$out does not open with tiffinfo"
  tiffsplit "$out" "$work/page-" > /dev/null 2>&1
  parts=("$work"/page-*.tif)
  [ -f "${parts[0]}" ] || parts=()
  [ "${#parts[@]}" = "${#expected[@]}" ] || complain "$out holds ${#parts[@]} pages, not ${#expected[@]}"
  for i in "${!parts[@]}"; do
    [ "$i" -lt "${#expected[@]}" ] || break
    if ! cmp -s <(tifftopnm "${parts[$i]}" 2>/dev/null | pamtopnm) <(source_pnm "${expected[$i]}"); then
      complain "page $((i + 1)) of $out differs from ${expected[$i]}"
    fi
  done
  [ "$bad" = 0 ] && echo "check: $out opens with tiffinfo; its ${#parts[@]} pages equal the scanned sides pixel for pixel"
  exit "$bad"
fi

files=("$out"/sheet-*.tif)
[ -f "${files[0]}" ] || files=()
[ "${#files[@]}" = "${#expected[@]}" ] || complain "$out holds ${#files[@]} pages, not ${#expected[@]}"
for i in "${!expected[@]}"; do
  f=$out/${names[$i]}
  [ -f "$f" ] || { complain "$f is missing"; continue; }
  tiffinfo -D "$f" > /dev/null 2>&1 || complain "$f does not open with tiffinfo"
  # libtiff's own RGBA reader takes both JPEG kinds (YCbCr too).
  tiff2rgba "$f" "$work/rgba.tif" 2> /dev/null && tifftopnm "$work/rgba.tif" 2> /dev/null | pamtopnm > "$work/page.pnm"
  [ "$kind" = gray ] && ppmtopgm < "$work/page.pnm" > "$work/page.pgm" && mv "$work/page.pgm" "$work/page.pnm"
  source_pnm "${expected[$i]}" > "$work/source.pnm"
  psnr=$(pnmpsnr -machine "$work/page.pnm" "$work/source.pnm" 2> /dev/null | awk '{print $1}')
  if ! awk -v p="${psnr:-0}" 'BEGIN { exit !(p == "inf" || p + 0 >= 30) }'; then
    complain "$f is not its source ${expected[$i]} (PSNR ${psnr:-none})"
  fi
done
[ "$bad" = 0 ] && echo "check: the ${#files[@]} JPEG pages in $out open with tiffinfo and decode close to their sources"
exit "$bad"
