#!/usr/bin/env bash
# A TWAIN application's batch against zvscan on the same sheets, at several
# stack sizes: letter sheets at 300 dpi, bitonal, one side each, on the same
# simulated board ("TWAIN SOURCE" of the board sample), in one run:
#   zvscan    zvscan writing its G4 document through the scanning API
#   native    zvtwain through zivra.ds and Relay_Server, native transfers
#   memory    the same with memory transfers
# unpaced at every size, and with the feeder at 180 sheets a minute at the
# paced size. Every job is its own process, timed by job_time --all: the
# wall time of the job's own process, the CPU of it and of every process it
# started (Relay_Server, which COM starts for zvtwain and which ends after
# it, counted), and the peak memory of the job's own process. The roads take
# their turns in every round, RUNS rounds; the medians count. zvtwain keeps
# no page (--discard: every page transferred, none written), zvscan writes
# its document, as each road does for its user. Prints per size
#   twain_<n>_sheets <road>_ms=... <road>_cpu_ms=... <road>_peak_kb=...   medians
#   twain_<n>_sheets_goal native/zvscan wall=<r> cpu=<r> memory/zvscan wall=<r> cpu=<r> goal=1.5
# paced
#   twain_paced_<n> ... and its goal line (wall goal 1.10, CPU goal 1.5)
# and last
#   twain_peak_memory native <largest>/<smallest>=<r> memory ...=<r> goal=1.5
# Checks first, untimed, that zvtwain's pages are the sheets, pixel for
# pixel (the first, a middle one and the last, at the smallest size, both
# modes). Every timed job must scan every sheet (its own count and the
# board's work report of sheets fed).
# Usage: twain_batch_bench.sh BUILD_FOLDER (a Release build) [RUNS] [SIZES] [PACED_SIZE]
#   SIZES a quoted list (default "40 400 1000"), PACED_SIZE 0 for none (default 100)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
sizes=${3:-40 400 1000}
paced_size=${4:-100}
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-twain-batch-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$here/twain_root.sh"
twain_root "$bin" "$examples"
out=$root/out
report=$root/work-report
largest=0
for n in $sizes $paced_size; do [ "$n" -gt "$largest" ] && largest=$n; done
paper=$root/paper
bash "$examples/make_scan_pages.sh" "$root/one" 1 bitonal 0 >/dev/null 2>&1
# The stack: sheets made once, the larger stacks repeating them (a sheet's
# content does not change what a page costs the road).
mkdir -p "$paper"
made=$(( largest < 20 ? largest : 20 ))
bash "$examples/make_scan_pages.sh" "$root/made" "$made" bitonal 0 >/dev/null 2>&1
stack() {
  local n=$1 i dir=$root/stack-$1
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    for i in $(seq "$n"); do
      ln -s "$(printf '%s/sheet-%03d.pbm' "$root/made" $(((i - 1) % made + 1)))" "$(printf '%s/sheet-%03d.pbm' "$dir" "$i")"
    done
  fi
  echo "$dir"
}

# One timed job: "<wall s> <user s> <system s> <peak kB> <all user s> <all system s> <all wall s>";
# a job that fails, scans another number of pages or leaves sheets in the
# feeder stops the bench.
measure() {
  local sheets=$1 said=$2 fed
  shift 2
  rm -rf "$out" "$report" && mkdir -p "$out"
  "$build/bench/job_time" --all "$root/times" "$@" >"$root/stdout" 2>&1 ||
    { echo "failed: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  grep -qE "$said" "$root/stdout" || { echo "not $sheets pages: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  fed=$(sed -nE 's/.* sheets_fed=([0-9]+).*/\1/p' "$report" 2>/dev/null)
  [ "$fed" = "$sheets" ] || { echo "${fed:-no} sheets fed, not $sheets: $*" >&2; tail -5 "$root/stdout" >&2; exit 1; }
  cat "$root/times"
}

source_name="Zivra Torrent TWAIN Data Src"
zvscan_job=("$bin/zvscan" --load "$sample/START.SCR" --source "TWAIN SOURCE" --simplex "$out/scan.tif")
twain_job=("$bin/zvtwain" --source "$source_name" --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300)
said() {
  case $1 in
    zvscan) echo "^summary: sheets=$2 sides=$2 " ;;
    *) echo "^pages $2, " ;;
  esac
}
run_road() {
  local road=$1 n=$2
  case $road in
    zvscan) measure "$n" "$(said zvscan "$n")" "${zvscan_job[@]}" ;;
    *) measure "$n" "$(said "$road" "$n")" "${twain_job[@]}" "--$road" --discard ;;
  esac
}

# The server's first start writes the scanner's presets (one side).
"$bin/relay_client" --no-callback >/dev/null 2>&1 || { echo "the server's first start fails" >&2; exit 1; }

# zvtwain's pages are the sheets: the first, the middle one and the last.
smallest=$(printf '%s\n' $sizes | sort -n | sed -n 1p)
check=$(stack "$smallest")
for road in native memory; do
  board_slot "$sample" "ScannerPages=$check" "WorkReport=$report"
  measure "$smallest" "$(said "$road" "$smallest")" "${twain_job[@]}" "--$road" "$out" >/dev/null
  for i in 1 $((smallest / 2)) "$smallest"; do
    cmp -s <(pamtopnm <"$(printf '%s/page-%03d.pbm' "$out" "$i")") <(pamtopnm <"$(readlink -f "$(printf '%s/sheet-%03d.pbm' "$check" "$i")")") ||
      { echo "$road page $i is not its sheet" >&2; exit 1; }
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A peak_of=()
# One size: the roads in turn, RUNS rounds, then the medians and ratios.
bench_size() {
  local label=$1 n=$2 pace=$3 road round t
  local -A wall=() cpu=() peak=()
  local dir
  dir=$(stack "$n")
  for round in $(seq "$runs"); do
    for road in zvscan native memory; do
      if [ "$pace" = 0 ]; then
        board_slot "$sample" "ScannerPages=$dir" "WorkReport=$report"
      else
        board_slot "$sample" "ScannerPages=$dir" "ScannerPace=$pace" "WorkReport=$report"
      fi
      read -r -a t <<<"$(run_road "$road" "$n")"
      wall[$road]+=" ${t[0]}"
      cpu[$road]+=" $(awk -v u="${t[4]}" -v s="${t[5]}" 'BEGIN { print u + s }')"
      peak[$road]+=" ${t[3]}"
    done
  done
  local line="$label" w c p
  local -A mw=() mc=()
  for road in zvscan native memory; do
    # shellcheck disable=SC2086
    w=$(median ${wall[$road]}); c=$(median ${cpu[$road]}); p=$(median ${peak[$road]})
    mw[$road]=$w; mc[$road]=$c
    line+=$(awk -v r="$road" -v w="$w" -v c="$c" -v p="$p" 'BEGIN { printf " %s_ms=%.0f %s_cpu_ms=%.0f %s_peak_kb=%d", r, w * 1000, r, c * 1000, r, p }')
    [ "$pace" = 0 ] && peak_of[$road-$n]=$p
  done
  echo "$line"
  awk -v l="${label}_goal" -v z="${mw[zvscan]}" -v zc="${mc[zvscan]}" -v n="${mw[native]}" -v nc="${mc[native]}" \
    -v m="${mw[memory]}" -v mc="${mc[memory]}" -v wg="$([ "$pace" = 0 ] && echo 1.5 || echo 1.10)" 'BEGIN {
      printf "%s native/zvscan wall=%.3f cpu=%.3f memory/zvscan wall=%.3f cpu=%.3f goal wall=%s cpu=1.5\n", l, n / z, nc / zc, m / z, mc / zc, wg
    }'
}

for n in $sizes; do bench_size "twain_${n}_sheets" "$n" 0; done
[ "$paced_size" -gt 0 ] && bench_size "twain_paced_${paced_size}" "$paced_size" 180
big=$(printf '%s\n' $sizes | sort -n | tail -1)
if [ "$big" != "$smallest" ]; then
  awk -v b="$big" -v s="$smallest" -v nb="${peak_of[native-$big]}" -v ns="${peak_of[native-$smallest]}" \
    -v mb="${peak_of[memory-$big]}" -v ms="${peak_of[memory-$smallest]}" 'BEGIN {
      printf "twain_peak_memory native %d/%d=%.3f memory %d/%d=%.3f goal=1.5\n", b, s, nb / ns, b, s, mb / ms
    }'
fi
