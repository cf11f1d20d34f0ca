#!/usr/bin/env bash
# Converts 100 bitonal 300-dpi letter pages from uncompressed TIFF to G4 TIFF
# through the example host, and the same pages with `tiffcp -c g4`, in one
# run; then shows that peak memory does not grow with the batch (2 pages
# against 200). Prints
#   <name> ours_s=<x> peer_s=<y> ratio=<x/y>
#   <name> peak_kb_2=<a> peak_kb_200=<b>
# Usage: g4_pages.sh BUILD_FOLDER (a Release build for honest times)
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS" "$root/ours" "$root/peer" "$root/pages"
bash "$here/../../examples/make_sample_pages.sh" "$root/all" 200 >/dev/null 2>&1
mv "$root"/all/letter-bitonal-*.tif "$root/pages/"
pages=("$root"/pages/letter-bitonal-*.tif)
hundred=("${pages[@]:0:100}")

now() { date +%s.%N; }
t0=$(now)
"$build/bin/zvconvert" "$root/ours" "${hundred[@]}" >/dev/null
t1=$(now)
for f in "${hundred[@]}"; do tiffcp -c g4 "$f" "$root/peer/$(basename "$f")"; done
t2=$(now)
awk -v a="$t0" -v b="$t1" -v c="$t2" \
  'BEGIN { o = b - a; p = c - b; printf "copy_g4_100_pages ours_s=%.3f peer_s=%.3f ratio=%.3f\n", o, p, o / p }'

peak() { /usr/bin/time -f %M "$build/bin/zvconvert" "$root/ours" "$@" 2>&1 >/dev/null | tail -1; }
echo "copy_g4_memory peak_kb_2=$(peak "${pages[@]:0:2}") peak_kb_200=$(peak "${pages[@]}")"
