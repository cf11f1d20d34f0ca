#!/usr/bin/env bash
# A TWAIN application's page road against its peers, on the same stack of
# 100 letter sheets at 300 dpi, bitonal, one side each, on the same
# simulated board ("TWAIN SOURCE" of the board sample), in one run:
#   zvscan    zvscan writing its G4 document through the scanning API
#   server    Relay_Server scanning without its window for relay_client,
#             which hands it no callback: the server's own road (the scan
#             control, the page mapping, each result removed)
#   native    zvtwain through zivra.ds and the server, native transfers
#   memory    the same with memory transfers
# each unpaced and with the feeder at 180 sheets a minute (ScannerPace; the
# server alone unpaced only, see below).
# Every job is its own process timed by job_time (wait4's wall time of the
# client's process, which waits for the server it starts); the four take
# their turns in every round, RUNS rounds, and the best of each counts. The
# application thread's CPU a page (zvtwain's thread CPU from enabling to
# disabling the source) is set beside a memcpy of one page's DIB
# (page_memcpy, the same run). zvtwain is timed with --discard: it transfers
# every page and keeps none, as the server alone removes each result
# unwritten. Prints
#   twain_<pace> <road>_ms=<x> ...                          best wall times
#   twain_<pace> pages_per_second <road>=<x> ...
#   twain_<pace>_goal native/server=<r> memory/server=<r> goal=1.10   unpaced
#   twain_<pace>_goal native/zvscan=<r> memory/zvscan=<r> goal=1.10  paced
#   twain_<pace>_thread_cpu_per_page native_us=<x> memory_us=<y> memcpy_us=<m>
#     native/memcpy=<r> goal=2 memory/memcpy=<r> goal=3
#   twain_<pace>_thread_cpu_per_page fresh_copy_us=<f> native/fresh_copy=<r> memory/fresh_copy=<r>
# (memcpy: one copy of the page between buffers already in memory; fresh
# copy: the same copy out of a newly mapped shared page into a new block,
# the page faults included, the least a page read out of its mapping costs.)
# Checks first, untimed, that zvtwain's pages are the sheets, pixel for
# pixel (the first, the 50th and the last, in both modes). Every timed job
# must have taken all the sheets from the feeder (the board's work report,
# written as the process that holds the board ends) and say so in its own
# output: zvscan and zvtwain count their pages, the server alone answers
# its scan and its client names no page.
# Usage: twain_scan_bench.sh BUILD_FOLDER (a Release build) [RUNS] [SHEETS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
sheets=${3:-100}
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-twain-bench-XXXXXX)
trap 'for _ in $(seq 50); do [ -z "$(servers)" ] && break; sleep 0.2; done; rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$here/twain_root.sh"
twain_root "$bin" "$examples"
paper=$root/paper
bash "$examples/make_scan_pages.sh" "$paper" "$sheets" bitonal 0 >/dev/null 2>&1
out=$root/out
report=$root/work-report

# The Relay_Server processes of this root.
servers() {
  local pid
  for pid in $(pgrep -x Relay_Server); do
    grep -qxF "ZIVRA_ROOT=$ZIVRA_ROOT" <({ tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null) && echo "$pid"
  done
  return 0
}
# The server of the job before has ended (it ends when its client lets go).
server_gone() {
  local i
  for i in $(seq 100); do [ -z "$(servers)" ] && return 0; sleep 0.1; done
  echo "the server does not end" >&2
  exit 1
}

# One timed job: its wall seconds; a job that fails, scans another number
# of pages or leaves sheets in the feeder stops the bench.
measure() {
  local pages=$1 fed
  shift
  rm -rf "$out" "$report" && mkdir -p "$out"
  server_gone
  "$build/bench/job_time" "$root/times" "$@" >"$root/stdout" 2>&1 ||
    { echo "failed: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  grep -qE "$pages" "$root/stdout" || { echo "not $sheets pages: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  # The server writes the report as it ends, after its client.
  server_gone
  fed=$(sed -nE 's/.* sheets_fed=([0-9]+).*/\1/p' "$report" 2>/dev/null)
  [ "$fed" = "$sheets" ] || { echo "${fed:-no} sheets fed, not $sheets: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  cut -d' ' -f1 "$root/times"
}

source_name="Zivra Torrent TWAIN Data Src"
zvscan_job=("$bin/zvscan" --load "$sample/START.SCR" --source "TWAIN SOURCE" --simplex "$out/scan.tif")
server_job=("$bin/relay_client" --no-callback --set ScanDpi=32 --set ScanDuplex=False --set IOWriteMode=0 --set IOStgFlt=BMP)
twain_job=("$bin/zvtwain" --source "$source_name" --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300)
declare -A pages_said=(
  [zvscan]="^summary: sheets=$sheets sides=$sheets "
  [server]="^ScanWithoutUI 0$"
  [native]="^pages $sheets, "
  [memory]="^pages $sheets, "
)

# The server's first start writes the scanner's presets (one side).
"$bin/relay_client" --no-callback >/dev/null 2>&1 || { echo "the server's first start fails" >&2; exit 1; }

# zvtwain's pages are the sheets: the first, the middle one and the last.
check_pages() {
  local mode=$1 n page sheet
  for n in 1 $((sheets / 2)) "$sheets"; do
    page=$(printf '%s/page-%03d.pbm' "$out" "$n")
    sheet=$(printf '%s/sheet-%03d.pbm' "$paper" "$n")
    cmp -s <(pamtopnm <"$page") <(pamtopnm <"$sheet") || { echo "$mode page $n is not its sheet" >&2; exit 1; }
  done
}
# zvtwain's summary: the thread's CPU a page less its saving, microseconds.
thread_cpu_us() {
  sed -nE 's/^pages .*thread CPU ([0-9.]+) ms a page, ([0-9.]+) ms of it saving$/\1 \2/p' "$root/stdout" |
    awk '{ printf "%.1f\n", ($1 - $2) * 1000 }'
}

best() { printf '%s\n' "$@" | sort -g | head -1; }
floors=$("$build/bench/page_memcpy")
floor_us=$(sed -nE 's/.* us=([0-9.]+) .*/\1/p' <<<"$floors")
fresh_us=$(sed -nE 's/.* fresh_us=([0-9.]+)$/\1/p' <<<"$floors")

# Before the timed rounds, one scan in each mode whose pages are kept and
# compared with the sheets.
for road in native memory; do
  board_slot "$sample" "ScannerPages=$paper" "WorkReport=$report"
  measure "${pages_said[$road]}" "${twain_job[@]}" "--$road" "$out" >/dev/null
  check_pages "$road"
done

for pace in unpaced 180; do
  # Paced, the server alone is not timed: without a callback its client's
  # call hears nothing for the whole batch (33 s), longer than the silence a
  # call across processes is allowed (30 s).
  roads=(zvscan server native memory)
  if [ "$pace" = unpaced ]; then
    slot=("ScannerPages=$paper" "WorkReport=$report")
  else
    slot=("ScannerPages=$paper" "ScannerPace=$pace" "WorkReport=$report")
    roads=(zvscan native memory)
  fi
  declare -A times=() cpu=()
  for round in $(seq "$runs"); do
    for road in "${roads[@]}"; do
      board_slot "$sample" "${slot[@]}"
      case $road in
        zvscan) times[$road]+=" $(measure "${pages_said[$road]}" "${zvscan_job[@]}")" ;;
        server) times[$road]+=" $(measure "${pages_said[$road]}" "${server_job[@]}")" ;;
        *)
          # Timed without keeping the pages, as the server alone keeps none.
          times[$road]+=" $(measure "${pages_said[$road]}" "${twain_job[@]}" "--$road" --discard)"
          cpu[$road]+=" $(thread_cpu_us)"
          ;;
      esac
    done
  done
  declare -A best_s=([server]=0)
  for road in "${roads[@]}"; do
    # shellcheck disable=SC2086
    best_s[$road]=$(best ${times[$road]})
  done
  # shellcheck disable=SC2086
  native_cpu=$(best ${cpu[native]})
  # shellcheck disable=SC2086
  memory_cpu=$(best ${cpu[memory]})
  awk -v p="twain_$pace" -v n="$sheets" -v a="${best_s[zvscan]}" -v b="${best_s[server]}" -v c="${best_s[native]}" \
    -v d="${best_s[memory]}" -v paced="$([ "$pace" = unpaced ] && echo 0 || echo 1)" \
    -v nc="$native_cpu" -v mc="$memory_cpu" -v f="$floor_us" -v ff="$fresh_us" 'BEGIN {
      if (!paced) {
        printf "%s zvscan_ms=%.0f server_ms=%.0f native_ms=%.0f memory_ms=%.0f\n", p, a * 1000, b * 1000, c * 1000, d * 1000
        printf "%s pages_per_second zvscan=%.2f server=%.2f native=%.2f memory=%.2f\n", p, n / a, n / b, n / c, n / d
        printf "%s_goal native/server=%.3f memory/server=%.3f goal=1.10\n", p, c / b, d / b
      } else {
        printf "%s zvscan_ms=%.0f native_ms=%.0f memory_ms=%.0f\n", p, a * 1000, c * 1000, d * 1000
        printf "%s pages_per_second zvscan=%.2f native=%.2f memory=%.2f\n", p, n / a, n / c, n / d
        printf "%s_goal native/zvscan=%.3f memory/zvscan=%.3f goal=1.10\n", p, c / a, d / a
      }
      printf "%s_thread_cpu_per_page native_us=%.1f memory_us=%.1f memcpy_us=%.1f native/memcpy=%.2f goal=2 memory/memcpy=%.2f goal=3\n",
        p, nc, mc, f, nc / f, mc / f
      printf "%s_thread_cpu_per_page fresh_copy_us=%.1f native/fresh_copy=%.2f memory/fresh_copy=%.2f\n", p, ff, nc / ff, mc / ff
    }'
  unset times cpu best_s
done
