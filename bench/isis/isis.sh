#!/usr/bin/env bash
# zvisis (the ISIS driver over TRN31032) against zvscan (the scanning API over
# a source of the same module with an empty chain: no barcode or patch
# module, as the driver has none) on the same stack of 300-dpi letter sheets
# through the same simulated board, one-sided, bitonal, Group 4, 40, 100, 400
# and 1,000 sheets. zvisis scans ahead (one board job for the stack) and
# writes a TIFF file a page; zvscan writes one multi-page document. Each job
# is timed by job_time (the wall time of the job's own process), the two in
# turn in each of RUNS pairs, and prints the medians:
#   isis_<n>_sheets ours_ms=<x> zvscan_ms=<y> ratio=<x/y> goal=1.10
# Checks that every page zvisis wrote of the 40 sheets is its sheet.
# Usage: isis.sh BUILD_FOLDER (a Release build) [RUNS] [SHEETS...]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(40 100 400 1000); fi
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$examples/simulated_board.sh"
simulated_board "$build/bin" "$sample"
# The driver's source, and zvscan's: the same module, its scheduler's chain
# the sample's empty one (sched.ini [CHAIN]).
sed -i -e 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20\nPlain=plainmod||engine1;Corvid;CV-20;|Corvid|CV-20/' \
  -e '$a [plainmod]\r\nType=Source-Scan\r\nImageSource=TRN31032.ZPM\r\nSchedulerIni=sched.ini\r\nSchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[default]\r\nPARM_SCANTYPE=2\r\nPARM_SCANAHEAD=1\r\n' > "$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
most=$(printf '%s\n' "${sizes[@]}" | sort -g | tail -1)
bash "$examples/make_scan_pages.sh" "$root/paper-all" "$most" bitonal 0 >/dev/null 2>&1
# The first n sheets for each size (the generator's names are as wide as the count needs).
for sheets in "${sizes[@]}"; do
  mkdir -p "$root/paper-$sheets"
  find "$root/paper-all" -name 'sheet-*.pbm' | sort | sed -n "1,${sheets}p" | xargs ln -s -t "$root/paper-$sheets"
done

# One timed job: its wall seconds; a job that fails stops the bench.
measure() {
  "$build/bench/job_time" "$root/times" "$@" > "$root/stdout" 2>&1 ||
    { echo "failed: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  cut -d' ' -f1 "$root/times"
}
isis_job=("$build/bin/zvisis" --source Isis --dpi 300 --mode bw --compression 4 "$root/out/isis")
# No board load script on either side: the module source loads the board itself for both.
scan_job=("$build/bin/zvscan" --source Plain --simplex "$root/out/scan.tif")

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for sheets in "${sizes[@]}"; do
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    rm -rf "$root/out" && mkdir -p "$root/out"
    board_slot "$sample" "ScannerPages=$root/paper-$sheets"
    ours+=("$(measure "${isis_job[@]}")")
    grep -q "summary: pages=$sheets" "$root/stdout" || { echo "zvisis did not scan $sheets pages" >&2; exit 1; }
    board_slot "$sample" "ScannerPages=$root/paper-$sheets"
    theirs+=("$(measure "${scan_job[@]}")")
    grep -q "summary: sheets=$sheets " "$root/stdout" || { echo "zvscan did not scan $sheets sheets" >&2; exit 1; }
  done
  o=$(printf '%s\n' "${ours[@]}" | median)
  t=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v n="$sheets" -v o="$o" -v t="$t" \
    'BEGIN { printf "isis_%d_sheets ours_ms=%.0f zvscan_ms=%.0f ratio=%.3f goal=1.10\n", n, o * 1000, t * 1000, o / t }'
  if [ "$sheets" = 40 ]; then
    for i in $(seq 1 40); do
      f=$(printf '%s/out/isis/page-%03d.tif' "$root" "$i")
      sheet=$(find "$root/paper-40/" -name 'sheet-*.pbm' | sort | sed -n "${i}p")
      tifftopnm "$f" 2>/dev/null | cmp -s - <(pamtopnm < "$sheet") ||
        { echo "page $i of zvisis differs from its sheet" >&2; exit 1; }
    done
  fi
done
