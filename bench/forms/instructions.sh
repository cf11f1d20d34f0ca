#!/usr/bin/env bash
# Counts the instructions of each figure of forms_bench with callgrind: one
# run of the figure, after one run that warms it, between callgrind's start
# and stop of instrumentation. Prints "<figure> <instructions>".
# Usage: instructions.sh FORMS_BENCH [FIGURE...]
set -euo pipefail
bench=${1:?forms_bench}
shift
figures=${*:-floor_offset_1 floor_offset_10 floor_offset_100 floor_scale_1 floor_scale_10 floor_scale_100 offset_1 offset_10 offset_100 scale_1 scale_10 scale_100 open train}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for f in $figures; do
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$f.out" "$bench" --instructions "$f" \
    > /dev/null 2> "$out/$f.log" || { echo "$f failed"; cat "$out/$f.log"; exit 1; }
  echo "$f $(awk '/^totals:/ {print $2}' "$out/$f.out")"
done
