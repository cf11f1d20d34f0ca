#!/usr/bin/env bash
# zvscan on the simulated board against the floor (floor_scan: one process
# reading the same page files, coding each side G4 with libtiff and writing
# one multi-page TIFF), on the same stack of 300-dpi letter sheets, simplex,
# bitonal, 40 and 400 sheets. zvscan's time includes loading the board,
# which is also timed apart (a job on an empty feeder). Prints, best of RUNS:
#   scan_<n>_sheets ours_ms=<x> peer_ms=<y> ratio=<x/y>            wall time
#   scan_<n>_sheets_cpu_per_side ours_ms=<x> peer_ms=<y> ratio=<x/y>
#   scan_<n>_sheets_memory ours_kb=<x> peer_kb=<y> ratio=<x/y>     peak
#   scan_board_load ms=<x>
# and checks that the 40-sheet document holds the sheets pixel for pixel.
# Usage: scan.sh BUILD_FOLDER (a Release build for honest times) [RUNS]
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
mkdir -p "$root/out" "$root/empty"
bash "$examples/make_scan_pages.sh" "$root/paper-400" 400 bitonal 0 >/dev/null 2>&1
mkdir -p "$root/paper-40"
for f in "$root"/paper-400/sheet-0[0-3][0-9].pbm "$root/paper-400/sheet-040.pbm"; do
  [ "$(basename "$f")" = sheet-000.pbm ] || ln -s "$f" "$root/paper-40/"
done

# "<wall s> <user s> <system s> <peak kB>" of a command, its output dropped.
measure() { /usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -1; }
# zvscan replaces its document, the floor truncates its file.
# The scanning API's own board road, loaded with the sample's script.
zvscan_job=("$build/bin/zvscan" --load "$sample/START.SCR" --source Desk --simplex "$root/out/ours.tif")
floor_job=("$build/bench/floor_scan" "$root/out/floor.tif")
# The run of the least wall time among RUNS.
best() {
  for _ in $(seq "$runs"); do measure "$@"; done | sort -g | head -1
}

# The board load: a whole job on an empty feeder, in ms (best of RUNS).
board_slot "$sample" "ScannerPages=$root/empty"
load_ms=$(for _ in $(seq "$runs"); do
  t0=$(date +%s%N); "${zvscan_job[@]}" >/dev/null; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000))
done | sort -g | head -1)

for sheets in 40 400; do
  board_slot "$sample" "ScannerPages=$root/paper-$sheets"
  read -r ow ou os om < <(best "${zvscan_job[@]}")
  read -r pw pu ps pm < <(best "${floor_job[@]}" "$root/paper-$sheets"/sheet-*.pbm)
  awk -v n="$sheets" -v ow="$ow" -v ou="$ou" -v os="$os" -v om="$om" -v pw="$pw" -v pu="$pu" -v ps="$ps" -v pm="$pm" 'BEGIN {
    printf "scan_%d_sheets ours_ms=%.0f peer_ms=%.0f ratio=%.3f\n", n, ow * 1000, pw * 1000, ow / pw
    oc = (ou + os) * 1000 / n; pc = (pu + ps) * 1000 / n
    printf "scan_%d_sheets_cpu_per_side ours_ms=%.2f peer_ms=%.2f ratio=%.3f\n", n, oc, pc, oc / pc
    printf "scan_%d_sheets_memory ours_kb=%d peer_kb=%d ratio=%.3f\n", n, om, pm, om / pm
  }'
  if [ "$sheets" = 40 ]; then
    "${zvscan_job[@]}" >/dev/null
    bash "$examples/check_scan.sh" bitonal "$root/out/ours.tif" "$root/paper-40" simplex >/dev/null ||
      { echo "the 40-sheet document differs from its sheets"; exit 1; }
  fi
done
echo "scan_board_load ms=$load_ms"
