#!/usr/bin/env bash
# zvisis (the ISIS driver over TRN31032) against zvscan (the scanning API over
# the same module source) on the same stack of 300-dpi letter sheets through
# the same simulated board, one-sided, bitonal, Group 4, 40 and 400 sheets,
# side by side in one run. zvisis scans ahead (one board job for the stack)
# and writes a TIFF file a page; zvscan writes one multi-page document. Each
# job is timed by job_time (the wall time of the job's own process), in
# alternating runs, best of RUNS, and prints:
#   isis_<n>_sheets ours_ms=<x> zvscan_ms=<y> ratio=<x/y> goal=1.10
# Checks that every page zvisis wrote of the 40 sheets is its sheet.
# Usage: isis.sh BUILD_FOLDER (a Release build) [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$examples/simulated_board.sh"
simulated_board "$build/bin" "$sample"
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[default]\r\nPARM_SCANTYPE=2\r\nPARM_SCANAHEAD=1\r\n' > "$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
bash "$examples/make_scan_pages.sh" "$root/paper-400" 400 bitonal 0 >/dev/null 2>&1
mkdir -p "$root/paper-40"
for f in "$root"/paper-400/sheet-0[0-3][0-9].pbm "$root/paper-400/sheet-040.pbm"; do
  [ "$(basename "$f")" = sheet-000.pbm ] || ln -s "$f" "$root/paper-40/"
done

# One timed job: its wall seconds; a job that fails stops the bench.
measure() {
  "$build/bench/job_time" "$root/times" "$@" > "$root/stdout" 2>&1 ||
    { echo "failed: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  cut -d' ' -f1 "$root/times"
}
isis_job=("$build/bin/zvisis" --source Isis --dpi 300 --mode bw --compression 4 "$root/out/isis")
# zvscan loads the board with the sample's script first; the driver's module loads it itself.
scan_job=("$build/bin/zvscan" --load "$sample/START.SCR" --source Module --simplex "$root/out/scan.tif")

for sheets in 40 400; do
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    rm -rf "$root/out" && mkdir -p "$root/out"
    board_slot "$sample" "ScannerPages=$root/paper-$sheets"
    ours+=("$(measure "${isis_job[@]}")")
    grep -q "summary: pages=$sheets" "$root/stdout" || { echo "zvisis did not scan $sheets pages" >&2; exit 1; }
    board_slot "$sample" "ScannerPages=$root/paper-$sheets"
    theirs+=("$(measure "${scan_job[@]}")")
  done
  o=$(printf '%s\n' "${ours[@]}" | sort -g | head -1)
  t=$(printf '%s\n' "${theirs[@]}" | sort -g | head -1)
  awk -v n="$sheets" -v o="$o" -v t="$t" \
    'BEGIN { printf "isis_%d_sheets ours_ms=%.0f zvscan_ms=%.0f ratio=%.3f goal=1.10\n", n, o * 1000, t * 1000, o / t }'
  if [ "$sheets" = 40 ]; then
    for i in $(seq 1 40); do
      f=$(printf '%s/out/isis/page-%03d.tif' "$root" "$i")
      tifftopnm "$f" 2>/dev/null | cmp -s - <(pamtopnm < "$root/paper-40/$(printf 'sheet-%03d.pbm' "$i")") ||
        { echo "page $i of zvisis differs from its sheet" >&2; exit 1; }
    done
  fi
done
