#!/usr/bin/env bash
# zvscan on the simulated board against the floor (floor_scan: one process
# reading the same page files, coding each side G4 with libtiff and writing
# one multi-page TIFF), on the same stack of 300-dpi letter sheets, simplex,
# bitonal, 40 and 400 sheets, on the plain road (scan_...) and through the
# board module (scan_module_...). zvscan's time includes loading the board,
# which is also timed apart (a job on an empty feeder). zvscan and the floor
# run in turn, RUNS rounds, and each prints the best of its rounds:
#   scan_<n>_sheets ours_ms=<x> peer_ms=<y> ratio=<x/y> goal=1.10      wall time
#   scan_<n>_sheets_cpu_per_side ours_ms=<x> peer_ms=<y> ratio=<x/y>
#   scan_<n>_sheets_host_cpu_per_side ours_ms=<x> goal_ms=0.50 ratio=<x/0.5> beyond_fixed_ms=<x>
#   scan_<n>_sheets_cpu_parts_per_side host_ms=<x> standin_ms=<x> coding_ms=<x> peer_coding_ms=<y> peer_rest_ms=<y>
#   scan_<n>_sheets_memory ours_kb=<x> peer_kb=<y> ratio=<x/y>     peak
#   scan_<n>_sheets_coding_passes_per_side ours=<x> peer=1 goal=1   zvscan's summary:
#     the board's G4 coding of each side, and the host's when a side's
#     coded data could not go into the document unchanged
#   scan_board_load ms=<x> host_cpu_ms=<x>           (scan_module_board_load)
#   scan_process_start true_cpu_ms=<x>     /bin/true, timed the same way
# CPU is user + system of the whole process (job_time: wait4's count). The stand-ins
# (board OS, scanner, tasks) run on zvscan's own threads; they meter their
# CPU time (the slot key WorkReport) and the G4 coding of the compress task
# apart: standin_ms is their work without the coding, host_ms what is left
# of the process (the scanning API, the storage session, the document,
# process start). beyond_fixed_ms leaves out the host CPU of a job on an
# empty feeder (host_cpu_ms of the board load line), which a long stack
# spreads thin. The floor meters its libtiff coding and strip writing
# (peer_coding_ms); peer_rest_ms is the rest of it.
# Checks that the 40-sheet document holds the sheets pixel for pixel.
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

# The stand-in's figures of zvscan's run, and the floor's own line.
report=$root/work.txt
# One run of a job: "<wall s> <user s> <system s> <peak kB> <board ns> <coding ns>",
# its output dropped; a job that fails stops the bench. Times and the peak
# from job_time: the kernel's count for the job's process alone
# (microseconds), no shell fork or timing program in it.
measure() {
  rm -f "$report"
  "$build/bench/job_time" "$root/times" "$@" > "$root/stdout" 2>&1 ||
    { echo "failed: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  local work="0 0"
  if [ -f "$report" ]; then
    work=$(sed -E 's/.*board_work_ns=([0-9]+) coding_ns=([0-9]+).*/\1 \2/' "$report")
  elif grep -q coding_ns= "$root/stdout"; then
    work="0 $(sed -n 's/.*coding_ns=\([0-9]*\).*/\1/p' "$root/stdout")"
  fi
  echo "$(cat "$root/times") $work"
}
# zvscan replaces its document, the floor truncates its file.
# The scanning API's own board road (plain), loaded with the sample's
# script, and the board module's road (the source "Module": TRN31032.ZPM
# with the sample's chain, a barcode and a patch-code module).
road_job() {
  local source=Desk
  [ "$1" = module ] && source=Module
  zvscan_job=("$build/bin/zvscan" --load "$sample/START.SCR" --source "$source" --simplex "$root/out/ours.tif")
}
floor_job=("$build/bench/floor_scan" "$root/out/floor.tif")
# The run of the least wall time among RUNS.
best() {
  for _ in $(seq "$runs"); do measure "$@"; done | sort -g | head -1
}
# Ours and the floor in turn, RUNS rounds: "<ours' best>|<floor's best>";
# ours' summary line of its best run is left in $root/summary.
best_pair() {
  local sheets=$1 round line
  rm -f "$root/ours.runs" "$root/floor.runs"
  for round in $(seq "$runs"); do
    line=$(measure "${zvscan_job[@]}")
    grep '^summary:' "$root/stdout" > "$root/summary.$round" || true
    echo "$line $round" >> "$root/ours.runs"
    measure "${floor_job[@]}" "$root/paper-$sheets"/sheet-*.pbm >> "$root/floor.runs"
  done
  line=$(sort -g "$root/ours.runs" | head -1)
  cp "$root/summary.${line##* }" "$root/summary"
  echo "${line% *}|$(sort -g "$root/floor.runs" | head -1)"
}

for road in plain module; do
  road_job "$road"
  name=scan
  [ "$road" = module ] && name=scan_module
  # The board load: a whole job on an empty feeder (best of RUNS): its wall
  # time, and the host's CPU time of a job without sides (process start,
  # sessions, the board's load and open), the part of host_ms that does not
  # grow with the sides.
  board_slot "$sample" "ScannerPages=$root/empty" "WorkReport=$report"
  read -r lw lu ls _ lb _ <<< "$(best "${zvscan_job[@]}")"
  read -r load_ms fixed_ms < <(awk -v w="$lw" -v u="$lu" -v s="$ls" -v b="$lb" \
    'BEGIN { printf "%.0f %.1f\n", w * 1000, (u + s) * 1000 - b / 1e6 }')
  echo "${name}_board_load ms=$load_ms host_cpu_ms=$fixed_ms"

  for sheets in 40 400; do
    board_slot "$sample" "ScannerPages=$root/paper-$sheets" "WorkReport=$report"
    pair=$(best_pair "$sheets")
    ours=${pair%|*}
    peer=${pair#*|}
    passes=$(sed -n 's/.*coding_passes_per_side=\([0-9.]*\).*/\1/p' "$root/summary")
    read -r ow ou os om ob oc <<< "$ours"
    [ "${ob:-0}" -gt 0 ] || { echo "the board stand-in wrote no work report" >&2; exit 1; }
    read -r pw pu ps pm _ pc <<< "$peer"
    awk -v name="$name" -v n="$sheets" -v ow="$ow" -v ou="$ou" -v os="$os" -v om="$om" -v ob="$ob" -v oc="$oc" \
        -v pw="$pw" -v pu="$pu" -v ps="$ps" -v pm="$pm" -v pc="$pc" -v fixed="$fixed_ms" 'BEGIN {
      printf "%s_%d_sheets ours_ms=%.0f peer_ms=%.0f ratio=%.3f goal=1.10\n", name, n, ow * 1000, pw * 1000, ow / pw
      ocpu = (ou + os) * 1000 / n; pcpu = (pu + ps) * 1000 / n
      printf "%s_%d_sheets_cpu_per_side ours_ms=%.2f peer_ms=%.2f ratio=%.3f\n", name, n, ocpu, pcpu, ocpu / pcpu
      board = ob / 1e6 / n; coding = oc / 1e6 / n; host = ocpu - board
      printf "%s_%d_sheets_host_cpu_per_side ours_ms=%.3f goal_ms=0.50 ratio=%.3f beyond_fixed_ms=%.3f\n", name, n,
        host, host / 0.5, host - fixed / n
      printf "%s_%d_sheets_cpu_parts_per_side host_ms=%.3f standin_ms=%.3f coding_ms=%.3f peer_coding_ms=%.3f peer_rest_ms=%.3f\n",
        name, n, host, board - coding, coding, pc / 1e6 / n, pcpu - pc / 1e6 / n
      printf "%s_%d_sheets_memory ours_kb=%d peer_kb=%d ratio=%.3f\n", name, n, om, pm, om / pm
    }'
    echo "${name}_${sheets}_sheets_coding_passes_per_side ours=${passes:-unknown} peer=1 goal=1"

    if [ "$sheets" = 40 ]; then
      "${zvscan_job[@]}" >/dev/null
      bash "$examples/check_scan.sh" bitonal "$root/out/ours.tif" "$root/paper-40" simplex >/dev/null ||
        { echo "the 40-sheet document of the $road road differs from its sheets"; exit 1; }
    fi
  done
done
read -r _ tu ts _ <<< "$(best /bin/true)"
awk -v u="$tu" -v s="$ts" 'BEGIN { printf "scan_process_start true_cpu_ms=%.1f\n", (u + s) * 1000 }'
