#!/usr/bin/env bash
# Appends 100 bitonal 300-dpi letter pages (uncompressed TIFF) to one G4
# document through a storage session (the example host's document road:
# STG_CreateDoc in append mode, one process), and builds the same
# multi-page G4 file from the same pages with one `tiffcp -c g4` process, in
# one run. Both outputs are checked to hold the same pages. Prints
#   <name> ours_s=<x> peer_s=<y> ratio=<x/y>
# and the peak memory and system calls of each side.
# Usage: append_g4.sh BUILD_FOLDER (a Release build for honest times) [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS" "$root/out" "$root/pages"
sed "s|^FilterPath=.*|FilterPath=$build/bin|" "$here/../../examples/sample/Zivra200.ini" > "$root/c/WINDOWS/Zivra200.ini"
bash "$here/../../examples/make_sample_pages.sh" "$root/all" 100 >/dev/null 2>&1
mv "$root"/all/letter-bitonal-*.tif "$root/pages/"
pages=("$root"/pages/letter-bitonal-*.tif)
[ "${#pages[@]}" = 100 ] || { echo "expected 100 pages, made ${#pages[@]}"; exit 1; }

ours() { rm -f "$root/out/ours.tif"; "$build/bin/zvconvert" --document "$root/out/ours.tif" "${pages[@]}" >/dev/null; }
peer() { rm -f "$root/out/peer.tif"; tiffcp -c g4 "${pages[@]}" "$root/out/peer.tif"; }
now() { date +%s.%N; }

# The best of a few runs of each, taken in turn.
best_ours=1e9 best_peer=1e9
for _ in $(seq "$runs"); do
  t0=$(now); ours; t1=$(now); peer; t2=$(now)
  best_ours=$(awk -v a="$t0" -v b="$t1" -v m="$best_ours" 'BEGIN { d = b - a; print (d < m ? d : m) }')
  best_peer=$(awk -v a="$t1" -v b="$t2" -v m="$best_peer" 'BEGIN { d = b - a; print (d < m ? d : m) }')
done

# The same pages in both: every page decodes to the same pixels.
mkdir -p "$root/split/ours" "$root/split/peer"
tiffsplit "$root/out/ours.tif" "$root/split/ours/p-"
tiffsplit "$root/out/peer.tif" "$root/split/peer/p-"
for f in "$root"/split/peer/p-*.tif; do
  g="$root/split/ours/$(basename "$f")"
  if [ "$(tifftopnm "$f" 2>/dev/null | md5sum)" != "$(tifftopnm "$g" 2>/dev/null | md5sum)" ]; then
    echo "pages differ: $(basename "$f")"; exit 1
  fi
done

awk -v o="$best_ours" -v p="$best_peer" \
  'BEGIN { printf "storage_append_g4_100_pages ours_s=%.3f peer_s=%.3f ratio=%.3f\n", o, p, o / p }'
peak() { /usr/bin/time -f "%M %R" "$@" 2>&1 >/dev/null | tail -1; }
rm -f "$root/out/m1.tif" "$root/out/m2.tif"
read -r ours_kb ours_faults < <(peak "$build/bin/zvconvert" --document "$root/out/m1.tif" "${pages[@]}")
read -r peer_kb peer_faults < <(peak tiffcp -c g4 "${pages[@]}" "$root/out/m2.tif")
echo "storage_append_g4_memory ours_peak_kb=$ours_kb ours_minor_faults=$ours_faults peer_peak_kb=$peer_kb peer_minor_faults=$peer_faults"
if command -v strace >/dev/null; then
  calls() { strace -f -c -o "$root/strace.txt" "$@" >/dev/null 2>&1; awk '/total/ { print $4 }' "$root/strace.txt"; }
  echo "storage_append_g4_syscalls ours=$(calls "$build/bin/zvconvert" --document "$root/out/s.tif" "${pages[@]}") peer=$(rm -f "$root/out/s2.tif"; calls tiffcp -c g4 "${pages[@]}" "$root/out/s2.tif")"
fi
