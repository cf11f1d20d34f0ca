#!/usr/bin/env bash
# Two zvconvert processes append to one document at the same time, 20
# rounds: a writer of a document keeps the other out (it waits or is told
# of the sharing failure), so every page a writer was told is stored is in
# the document, equal to its source and in the order the writer wrote it,
# and no page a writer was told failed is.
# Usage: two_writers.sh OUTPUT_FOLDER_OF_THE_BUILD SAMPLE_INI
set -uo pipefail
bin=${1:?output folder of the build}
sample_ini=${2:?sample Zivra200.ini}
work=$(mktemp -d /tmp/zivra-writers-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
sed "s|^FilterPath=.*|FilterPath=$(cd "$bin" && pwd)|" "$sample_ini" > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# One page per writer, told apart by its text.
for w in a b; do
  pbmtext -nomargins "page of writer $w" 2>/dev/null | pnmpad -white -width 320 -height 64 > "$w.pbm"
  pnmtotiff -g4 "$w.pbm" > "$w.tif" 2>/dev/null
done
pages=6
args_a=() args_b=()
for i in $(seq $pages); do args_a+=(a.tif); args_b+=(b.tif); done

for round in $(seq 20); do
  doc="$work/doc.tif"
  rm -f "$doc"
  "$bin/zvconvert" --document "$doc" "${args_a[@]}" > a.out 2>&1 &
  "$bin/zvconvert" --document "$doc" "${args_b[@]}" > b.out 2>&1 &
  wait
  ok_a=$(grep '^page ' a.out | grep -vc FAILED)
  ok_b=$(grep '^page ' b.out | grep -vc FAILED)
  [ -f "$doc" ] || { [ $((ok_a + ok_b)) -eq 0 ] || bad "round $round: no document, yet pages reported stored"; continue; }
  tiffinfo "$doc" > info.txt 2>&1 || bad "round $round: tiffinfo refuses the document"
  rm -rf split && mkdir split
  tiffsplit "$doc" split/p- || bad "round $round: tiffsplit refuses the document"
  seen_a=0 seen_b=0 other=0
  for part in split/p-*; do
    tifftopnm "$part" > part.pnm 2>/dev/null
    if cmp -s part.pnm a.pbm; then seen_a=$((seen_a + 1));
    elif cmp -s part.pnm b.pbm; then seen_b=$((seen_b + 1));
    else other=$((other + 1)); fi
  done
  [ "$other" -eq 0 ] || bad "round $round: $other pages of the document are neither writer's"
  [ "$seen_a" -eq "$ok_a" ] || bad "round $round: writer a was told $ok_a pages are stored, the document holds $seen_a"
  [ "$seen_b" -eq "$ok_b" ] || bad "round $round: writer b was told $ok_b pages are stored, the document holds $seen_b"
  total=$((ok_a + ok_b))
  for out in a.out b.out; do
    last=$(grep '^page ' "$out" | grep -v FAILED | tail -1 | sed 's/.* page \([0-9]*\) \[G4\].*/\1/')
    [ -z "$last" ] || [ "$last" -le "$total" ] || bad "round $round: $out reports page $last of a document of $total"
  done
done
[ "$fail" = 0 ] && echo "two writers: every page reported stored is in the document, none reported failed is (20 rounds)"
exit $fail
