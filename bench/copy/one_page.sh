#!/usr/bin/env bash
# Small jobs with their process start in the figure: each job is its own
# process, timed by bench/job_time (posix_spawn and wait4: the CPU the kernel
# counted for that process alone, and its wall time), ours and the peer in
# turn, RUNS rounds, the best of each side:
#   small_g4_move       zvconvert moving one small G4 page (a 300-dpi
#                       business card's 1050 x 600 pixels) into a G4 TIFF,
#                       beside tiffsplit, which copies the page's raw
#                       strips with libtiff
#   letter_g4_move      the same with a letter page (2550 x 3300)
#   letter_strip_move   the letter page as one strip: ours moves its coded
#                       data without decoding (the copy's direct transfer);
#                       the pages netpbm writes have strips shorter than
#                       the page (the card 62 rows, the letter 25), which
#                       the copy must decode and code again
#   one_page_to_g4      zvconvert coding one bitonal letter page (raw TIFF)
#                       G4, beside `tiffcp -c g4` of the same page
# Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y> ours_cpu_ms=<x>
# peer_cpu_ms=<y> cpu_ratio=<x/y>" and checks that each output holds the
# page. Then, for the one-page job, what its process costs:
#   one_page_job strace: <calls> system calls, <n> openat, <n> mmap
#   one_page_job perf: <n> page faults, <x> ms task clock (perf stat)
#   one_page_job objects=<n>   shared objects mapped (LD_DEBUG=files)
# Usage: one_page.sh BUILD_FOLDER (a Release build for honest times) [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-7}
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../../examples/make_sample_pages.sh" "$root/one" 1 >/dev/null 2>&1
pages=$root/pages
mkdir -p "$pages" "$root/out"
cp "$root/one/letter-g4-001.tif" "$pages/letter-g4.tif"
tiffcp -r 3300 "$pages/letter-g4.tif" "$pages/letter-strip.tif"
tiffcp -c none "$root/one/letter-bitonal-001.tif" "$pages/letter-raw.tif"
tifftopnm "$pages/letter-g4.tif" 2>/dev/null | pamcut -left 300 -top 300 -width 1050 -height 600 |
  pnmtotiff -g4 -xresolution 300 -yresolution 300 > "$pages/card-g4.tif" 2>/dev/null
timer=$build/bench/job_time

# "<wall ms> <cpu ms>" of one run of a command, its output dropped.
run_ms() {
  "$timer" "$root/times" "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1 * 1000, ($2 + $3) * 1000 }' "$root/times"
}
# The output of each side must decode to the page it came from.
same_page() {
  cmp -s <(tifftopnm "$1" 2>/dev/null) <(tifftopnm "$2" 2>/dev/null) ||
    { echo "$2 does not hold the page of $1" >&2; exit 1; }
}
compare() {
  local name=$1 page=$2 peer_out=$3 ours_wall="" ours_cpu="" peer_wall="" peer_cpu="" w c
  shift 3
  for _ in $(seq "$runs"); do
    rm -rf "$root/out" && mkdir -p "$root/out"
    read -r w c < <(run_ms "$build/bin/zvconvert" "$root/out" "$page")
    ours_wall+="$w"$'\n' ours_cpu+="$c"$'\n'
    read -r w c < <(run_ms "$@")
    peer_wall+="$w"$'\n' peer_cpu+="$c"$'\n'
  done
  same_page "$page" "$root/out/$(basename "$page")"
  same_page "$page" "$peer_out"
  least() { printf '%s' "$1" | sort -g | head -1; }
  awk -v n="$name" -v ow="$(least "$ours_wall")" -v pw="$(least "$peer_wall")" \
      -v oc="$(least "$ours_cpu")" -v pc="$(least "$peer_cpu")" 'BEGIN {
    printf "%s ours_ms=%.2f peer_ms=%.2f ratio=%.3f ours_cpu_ms=%.2f peer_cpu_ms=%.2f cpu_ratio=%.3f\n",
      n, ow, pw, ow / pw, oc, pc, oc / pc }'
}
# job_time starts a command by its path.
tiffsplit=$(command -v tiffsplit)
tiffcp=$(command -v tiffcp)
compare small_g4_move "$pages/card-g4.tif" "$root/split-aaa.tif" "$tiffsplit" "$pages/card-g4.tif" "$root/split-"
compare letter_g4_move "$pages/letter-g4.tif" "$root/split-aaa.tif" "$tiffsplit" "$pages/letter-g4.tif" "$root/split-"
compare letter_strip_move "$pages/letter-strip.tif" "$root/split-aaa.tif" "$tiffsplit" "$pages/letter-strip.tif" "$root/split-"
compare one_page_to_g4 "$pages/letter-raw.tif" "$root/peer.tif" "$tiffcp" -c g4 "$pages/letter-raw.tif" "$root/peer.tif"

job=("$build/bin/zvconvert" "$root/out" "$pages/letter-raw.tif")
rm -rf "$root/out" && mkdir -p "$root/out"
strace -f -c -o "$root/strace" "${job[@]}" > /dev/null
awk '$NF == "total" { total = $4 } $NF == "openat" { o = $4 } $NF == "mmap" { m = $4 }
     END { printf "one_page_job strace: %d system calls, %d openat, %d mmap\n", total, o, m }' "$root/strace"
rm -rf "$root/out" && mkdir -p "$root/out"
perf stat -x, -e page-faults,task-clock -o "$root/perf" "${job[@]}" > /dev/null 2>&1 &&
  awk -F, '$3 == "page-faults" { f = $1 } $3 == "task-clock" { t = $1 }
           END { printf "one_page_job perf: %d page faults, %.2f ms task clock\n", f, t }' "$root/perf" ||
  echo "one_page_job perf: perf stat not available"
rm -rf "$root/out" && mkdir -p "$root/out"
echo "one_page_job objects=$(LD_DEBUG=files "${job[@]}" 2>&1 >/dev/null | grep -c 'calling init:')"
