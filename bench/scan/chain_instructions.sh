#!/usr/bin/env bash
# The board module's chain counted in instructions: one zvscan job of SHEETS
# (default 12) simplex bitonal letter sheets through the source "Module" (the
# board module with the sample's chain, a barcode and a patch-code module)
# under callgrind. Prints the chain's instructions a side (sched::run_chain
# inclusive, divided by the sides), the in-memory filter's line digests of
# the whole job (count and instructions) and zvscan's summary line, and
# checks the document and the barcodes printed against the sheets.
# Usage: chain_instructions.sh BUILD_FOLDER (a Release build) [SHEETS]
# CALLGRIND_OPTIONS adds options to callgrind's (--dump-instr=yes ...);
# KEEP_CALLGRIND=FILE keeps its output there for callgrind_annotate.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
sheets=${2:-12}
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-chain-XXXXXX)
trap '[ -n "${KEEP_CALLGRIND:-}" ] && cp "$root/callgrind.out" "$KEEP_CALLGRIND"; rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$examples/simulated_board.sh"
simulated_board "$build/bin" "$sample"
bash "$examples/make_scan_pages.sh" "$root/paper" "$sheets" bitonal 0 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$root/paper"
mkdir -p "$root/out"
valgrind --tool=callgrind ${CALLGRIND_OPTIONS:-} --callgrind-out-file="$root/callgrind.out" \
  "$build/bin/zvscan" --load "$sample/START.SCR" --source Module --simplex "$root/out/ours.tif" \
  > "$root/log.txt" 2> "$root/valgrind.txt" || { tail -5 "$root/valgrind.txt" >&2; exit 1; }
bash "$examples/check_scan.sh" --codes "$root/log.txt" bitonal "$root/out/ours.tif" "$root/paper" simplex
callgrind_annotate --inclusive=yes "$root/callgrind.out" 2>/dev/null > "$root/inclusive.txt"
chain=$(grep 'sched::run_chain' "$root/inclusive.txt" | head -1 | awk '{ gsub(",", "", $1); print $1 }')
digest=$(grep 'line_digest' "$root/inclusive.txt" | head -1 | awk '{ gsub(",", "", $1); print $1 }')
# Every call of the digest, summed over its callers.
calls=$(callgrind_annotate --threshold=100 --inclusive=yes --tree=calling "$root/callgrind.out" 2>/dev/null |
  grep '>.*line_digest' | sed 's/.*(\([0-9]*\)x).*/\1/' | awk '{ n += $1 } END { print n + 0 }')
awk -v c="${chain:-0}" -v d="${digest:-0}" -v n="$calls" -v s="$sheets" 'BEGIN {
  printf "chain_per_side instructions=%.0f (%.2f M)\n", c / s, c / s / 1e6
  printf "line_digests_in_job calls=%d instructions=%.0f (%.1f M)\n", n, d, d / 1e6
}'
grep '^summary:' "$root/log.txt"
