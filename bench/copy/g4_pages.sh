#!/usr/bin/env bash
# The copy against libtiff, one process each on the same 300-dpi letter
# pages with the same output, in one run (bench/copy/copy_pages):
#   raw bitonal -> G4, G4 -> G4 moved unchanged (text and dithered pages),
#   gray -> JPEG, colour -> JPEG
# then what a page to G4 costs in a folder that already holds 100,000 files
# against an empty folder, and the peak memory of 2 pages against all.
# The peer of every figure reads its pages as ours does (libtiff's "m":
# no mapping); the moves are also set beside libtiff's default road, which
# maps each page and, where unmapping is dear, pays more for that than for
# the move itself, so that figure flatters us and is only shown. Ours and
# the peer run in turn, three rounds, so a change of the machine's load
# falls on both.
# Prints
#   <name> ours_s=<x> peer_s=<y> ratio=<x/y>
#   copy_g4_full_folder per_page_empty_ms=<x> per_page_full_ms=<y> ratio=<y/x>
#   copy_g4_memory peak_kb_2=<a> peak_kb_200=<b>
# Each figure is the best of three runs of each side.
# Usage: g4_pages.sh BUILD_FOLDER (a Release build for honest times) [PAGES]
set -euo pipefail
build=${1:?build folder}
count=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS" "$root/pages" "$root/out"
bash "$here/../../examples/make_sample_pages.sh" "$root/one" 1 >/dev/null 2>&1
# A G4 page in one strip, which moves without being decoded; and a dithered
# page (a gray ramp), whose strip codes some 2.5 MB.
tiffcp -c g4 -r 100000 "$root/one/letter-bitonal-001.tif" "$root/one/letter-g4-001.tif"
pgmramp -diag 2550 3300 | pamditherbw -floyd | pnmtotiff -g4 -rowsperstrip 100000 > "$root/one/letter-dithered-001.tif" 2>/dev/null
for kind in bitonal g4 dithered gray colour; do
  for n in $(seq -f '%03g' 1 "$count"); do cp "$root/one/letter-$kind-001.tif" "$root/pages/$kind-$n.tif"; done
done
run=$build/bench/copy_pages

# Seconds of one run into an emptied folder.
seconds() {
  rm -rf "$root/out" && mkdir -p "$root/out"
  "$run" "$1" "$2" "$root/out" "${@:3}" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p'
}
compare() {
  local name=$1 mode=$2 kind=$3 who=${4:-peer_unmapped}
  local ours="" peer=""
  for _ in 1 2 3; do
    ours+="$(seconds ours "$mode" "$root"/pages/"$kind"-*.tif)"$'\n'
    peer+="$(seconds "$who" "$mode" "$root"/pages/"$kind"-*.tif)"$'\n'
  done
  ours=$(printf '%s' "$ours" | sort -g | head -1)
  peer=$(printf '%s' "$peer" | sort -g | head -1)
  awk -v n="$name" -v o="$ours" -v p="$peer" 'BEGIN { printf "%s ours_s=%.4f peer_s=%.4f ratio=%.3f\n", n, o, p, o / p }'
}
compare copy_raw_to_g4 g4 bitonal
compare copy_g4_moved move g4
compare copy_g4_dithered_moved move dithered
compare copy_g4_moved_mapped_peer move g4 peer
compare copy_g4_dithered_moved_mapped_peer move dithered peer
compare copy_gray_to_jpeg jpeg gray
compare copy_colour_to_jpeg jpeg colour

# A folder of 100,000 files: the cost per page must not grow with it. The
# folder is read once a process; what a page costs is the difference
# between a batch of all the pages and one of a fifth of them.
full=$root/full
mkdir -p "$full"
(cd "$full" && seq -f 'existing-%06g.tif' 1 100000 | xargs touch)
pages_into() {
  local folder=$1 best_s=""
  shift
  for _ in 1 2 3; do
    rm -f "$folder"/bitonal-*.tif
    local s
    s=$("$run" ours g4 "$folder" "$@" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p')
    best_s=$(printf '%s\n%s\n' "$best_s" "$s" | sed '/^$/d' | sort -g | head -1)
  done
  echo "$best_s"
}
all=("$root"/pages/bitonal-*.tif)
fifth=("${all[@]:0:$((${#all[@]} / 5))}")
per_page() {
  local a b
  a=$(pages_into "$1" "${all[@]}")
  b=$(pages_into "$1" "${fifth[@]}")
  awk -v a="$a" -v b="$b" -v n=$((${#all[@]} - ${#fifth[@]})) 'BEGIN { printf "%.3f", (a - b) * 1000 / n }'
}
rm -rf "$root/out" && mkdir -p "$root/out"
empty_ms=$(per_page "$root/out")
full_ms=$(per_page "$full")
awk -v e="$empty_ms" -v f="$full_ms" \
  'BEGIN { printf "copy_g4_full_folder per_page_empty_ms=%.3f per_page_full_ms=%.3f ratio=%.3f\n", e, f, f / e }'

peak() {
  rm -rf "$root/out" && mkdir -p "$root/out"
  /usr/bin/time -f %M "$run" ours g4 "$root/out" "$@" 2>&1 >/dev/null | tail -1
}
many=("$root"/pages/bitonal-*.tif)
echo "copy_g4_memory peak_kb_2=$(peak "${many[@]:0:2}") peak_kb_${#many[@]}=$(peak "${many[@]}")"
