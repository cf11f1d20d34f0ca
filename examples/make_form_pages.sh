#!/usr/bin/env bash
# Draws sample forms with netpbm and makes the pages a scanner would deliver
# of them: filled in with text, moved, scaled, turned slightly and speckled.
# Every file is a G4 TIFF (the grey page an uncompressed one) in FOLDER.
#
#   Forms:   bar (one bar across the page), blank (white), invoice, order,
#            survey, and twopage (a 2-page file: order, then survey).
#   Pages:   bar-same, bar-down10 (moved down 10 lines), bar-right20
#            (moved right 20 columns) with pnmpad and pnmcut;
#            <form>-filled (text written into the fields) for invoice, order
#            and survey; <form>-moved (filled, then down 14 and right 9);
#            <form>-scaled (filled, scaled by 1.03 about the top left);
#            <form>-turned (filled, turned 0.3 degrees by pnmrotate);
#            <form>-noisy (filled, with specks); grey (8 bits a pixel).
#
# Usage: make_form_pages.sh FOLDER [WIDTH HEIGHT]   (default 850 x 1100)
set -euo pipefail
dir=${1:?folder}
W=${2:-850}
H=${3:-1100}
mkdir -p "$dir"
work=$(mktemp -d "$dir/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# pnmtotiff writing into a pipe keeps its file in TMPDIR, which the caller's
# may not hold.
export TMPDIR="$work"

# Lengths scale with the width: u is a tenth of an inch at 100 dpi.
u=$((W / 85))
t=$(( (W / 280) > 2 ? W / 280 : 2 ))  # thickness of a rule

tiff() { pamtopnm | pnmtotiff -g4 2>/dev/null > "$dir/$1.tif"; }
draw() {  # NAME SCRIPT
  pbmmake -white "$W" "$H" | ppmdraw -script="setcolor black; $2" | ppmtopgm \
    | pamthreshold -simple -threshold 0.5 | pamtopnm > "$work/$1.pbm"
  tiff "$1" < "$work/$1.pbm"
}
rule() { echo "filledrectangle $(($1 * u)) $(($2 * u)) $(($3 * u)) $t;"; }         # X Y LENGTH
column() { echo "filledrectangle $(($1 * u)) $(($2 * u)) $t $(($3 * u));"; }       # X Y LENGTH
box() { rule "$1" "$2" "$3"; rule "$1" $(($2 + $4)) "$3"; column "$1" "$2" "$4"; column $(($1 + $3)) "$2" "$4"; }

draw bar "filledrectangle $((5 * u)) $((50 * u)) $((75 * u)) $((2 * u));"
pbmmake -white "$W" "$H" > "$work/blank.pbm"
tiff blank < "$work/blank.pbm"

invoice="$(box 6 6 73 10)"
for i in $(seq 0 12); do invoice+="$(rule 6 $((30 + 4 * i)) 73)"; done
for x in 6 50 65 79; do invoice+="$(column "$x" 30 48)"; done
invoice+="$(rule 40 90 39) $(rule 40 95 39)"
draw invoice "$invoice"

order="$(rule 6 12 36) $(rule 6 18 36) $(box 6 25 35 10) $(box 44 25 35 15)"
for i in $(seq 0 9); do order+="$(rule 6 $((45 + 55 * i / 10)) 73)"; done
order+="$(column 30 45 50) $(column 60 45 50)"
draw order "$order"

survey="filledrectangle $((6 * u)) $((8 * u)) $((73 * u)) $((u + u / 5));"
for i in $(seq 0 10); do
  y=$((20 + 7 * i))
  survey+="$(rule 6 $((y + 4)) 73)"
  for x in 12 26 40 54 68; do survey+="$(box "$x" "$y" 3 2)"; done
done
draw survey "$survey"
tiffcp "$dir/order.tif" "$dir/survey.tif" "$dir/twopage.tif"

# Moves: what leaves the page is cut off, what comes in is white.
move() {  # IN.pbm DOWN RIGHT
  pnmpad -white -top "$2" -left "$3" "$1" | pnmcut -left 0 -top 0 -width "$W" -height "$H"
}
move "$work/bar.pbm" 0 0 | tiff bar-same
move "$work/bar.pbm" 10 0 | tiff bar-down10
move "$work/bar.pbm" 0 20 | tiff bar-right20

# Filled copies: text in the fields, written by pbmtext and pasted over.
text() { echo "$1" | pbmtext | pnmenlarge $(( u / 5 > 1 ? u / 5 : 1 )) > "$work/text.pbm"; }
fill() {  # FORM then pairs "X Y TEXT"
  local form=$1 page="$work/$1.pbm"
  shift
  cp "$page" "$work/filled.pbm"
  while [ $# -gt 0 ]; do
    text "$3"
    pnmpaste -and "$work/text.pbm" $(($1 * u)) $(($2 * u)) "$work/filled.pbm" > "$work/next.pbm"
    mv "$work/next.pbm" "$work/filled.pbm"
    shift 3
  done
  cp "$work/filled.pbm" "$work/$form-filled.pbm"
  tiff "$form-filled" < "$work/filled.pbm"
}
fill invoice 8 8 "Invoice 2026-118" 8 31 "12 boxes of paper" 8 35 "3 toner" 52 31 "149.00" 42 91 "Total 171.50"
fill order 8 13 "Order for Dunmore" 46 27 "Ship by road" 8 47 "Staples" 32 53 "2000"
fill survey 18 20 "yes" 32 27 "no" 46 41 "maybe" 60 55 "yes"

for form in invoice order survey; do
  filled="$work/$form-filled.pbm"
  move "$filled" 14 9 | tiff "$form-moved"
  pamscale 1.03 "$filled" 2>/dev/null | pamthreshold -simple -threshold 0.5 | pamtopnm \
    | pnmcut -left 0 -top 0 -width "$W" -height "$H" | tiff "$form-scaled"
  pnmrotate -noantialias -background=white 0.3 "$filled" | pamthreshold -simple -threshold 0.5 | pamtopnm \
    | pnmcut -left 0 -top 0 -width "$W" -height "$H" | tiff "$form-turned"
  # Specks: a sparse random pattern ORed over the page.
  pgmnoise -randomseed 7 -maxval 65535 "$W" "$H" | pamthreshold -simple -threshold 0.9998 | pamtopnm | pnminvert > "$work/specks.pbm"
  # (black is 0 in a PBM file: the minimum keeps both pages' black.)
  pamarith -minimum "$filled" "$work/specks.pbm" | pamtopnm | tiff "$form-noisy"
done

# A grey page, 8 bits a pixel.
pgmramp -lr "$W" "$H" | pnmtotiff 2>/dev/null > "$dir/grey.tif"
