#!/usr/bin/env bash
# What a page written over another's costs in a folder a group shares:
# zvconvert run by uid 4321, a member of group 777, over uid 1234's pages in
# a 2775 folder of the group (a rename would take each page from its
# owner, so the new bytes go into the page itself, its old bytes kept
# beside it until the page is whole), beside the same zvconvert run by the
# pages' owner, whose pages are renamed over. Both convert the same small
# G4 pages (a 300-dpi business card) over pages of 150,000 bytes, one
# process each, timed by bench/job_time, in turn, RUNS rounds; the old
# pages are put back, untimed, before each run. Goal: the member's run
# within 1.5 times the owner's.
# Prints
#   shared_folder_in_place pages=<n> member_ms=<x> owner_ms=<y> ratio=<x/y>
#     member_cpu_ms=<x> owner_cpu_ms=<y> cpu_ratio=<x/y>
# (medians of the rounds) and checks that every page both runs wrote holds
# the card. Needs the superuser, to run as the other users.
# Usage: shared_folder.sh BUILD_FOLDER (a Release build for honest times)
#        [PAGES] [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
count=${2:-300}
runs=${3:-5}
[ "$(id -u)" = 0 ] || { echo "shared_folder.sh: needs the superuser, to run as the other users" >&2; exit 2; }
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
mkdir -p "$root/pages"
# Each user runs on a machine root of its own.
for who in member:4321 owner:1234; do
  mkdir -p "$root/machine-${who%%:*}/c/WINDOWS" && chown -R "${who#*:}:777" "$root/machine-${who%%:*}"
done
timer=$build/bench/job_time

# The pages to convert, and the old pages they go over.
pbmtext -nomargins "card 0001" 2>/dev/null | pnmpad -white -width 1050 -height 600 |
  pnmtotiff -g4 -xresolution 300 -yresolution 300 > "$root/card.tif" 2>/dev/null
for n in $(seq -f '%04g' 1 "$count"); do cp "$root/card.tif" "$root/pages/page-$n.tif"; done
head -c 150000 /dev/urandom > "$root/old.bytes"
put_old_pages() {
  local folder=$root/$1
  rm -rf "$folder" && mkdir "$folder" && chown 0:777 "$folder" && chmod 2775 "$folder"
  for n in $(seq -f '%04g' 1 "$count"); do cp "$root/old.bytes" "$folder/page-$n.tif"; done
  chown 1234:777 "$folder"/page-*.tif && chmod 664 "$folder"/page-*.tif
  sync
}
chmod -R a+rX "$root/pages"
as_member=(/usr/bin/setpriv --reuid=4321 --regid=777 --groups=777)
as_owner=(/usr/bin/setpriv --reuid=1234 --regid=777 --groups=777)

# "<wall ms> <cpu ms>" of one run, into the folder named; its output dropped.
run_ms() {
  local folder=$1
  shift
  put_old_pages "$folder"
  (cd "$root" && export ZIVRA_ROOT=$root/machine-$folder &&
    "$timer" "$root/times" "$@" "$build/bin/zvconvert" "$folder" pages/page-*.tif > "$root/run.out" 2>&1) ||
    { echo "shared_folder.sh: the run into $folder failed: $(tail -n 2 "$root/run.out")" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1 * 1000, ($2 + $3) * 1000 }' "$root/times"
}
# Every page written holds the card, and stays its owner's.
check_pages() {
  local folder=$root/$1 page
  for page in "$folder"/page-*.tif; do
    cmp -s <(tifftopnm "$page" 2>/dev/null) <(tifftopnm "$root/card.tif" 2>/dev/null) ||
      { echo "shared_folder.sh: $page does not hold the card" >&2; exit 1; }
    [ "$(stat -c %u:%g:%a "$page")" = 1234:777:664 ] ||
      { echo "shared_folder.sh: $page became $(stat -c %u:%g:%a "$page")" >&2; exit 1; }
  done
  [ -z "$(find "$folder" -name '.*')" ] || { echo "shared_folder.sh: files are left beside the pages" >&2; exit 1; }
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

member_wall="" member_cpu="" owner_wall="" owner_cpu=""
for _ in $(seq "$runs"); do
  read -r w c < <(run_ms member "${as_member[@]}")
  member_wall+="$w"$'\n' member_cpu+="$c"$'\n'
  read -r w c < <(run_ms owner "${as_owner[@]}")
  owner_wall+="$w"$'\n' owner_cpu+="$c"$'\n'
done
check_pages member
check_pages owner
mw=$(printf '%s' "$member_wall" | median) mc=$(printf '%s' "$member_cpu" | median)
ow=$(printf '%s' "$owner_wall" | median) oc=$(printf '%s' "$owner_cpu" | median)
awk -v n="$count" -v mw="$mw" -v ow="$ow" -v mc="$mc" -v oc="$oc" 'BEGIN {
  printf "shared_folder_in_place pages=%d member_ms=%.1f owner_ms=%.1f ratio=%.3f member_cpu_ms=%.1f owner_cpu_ms=%.1f cpu_ratio=%.3f\n",
    n, mw, ow, mw / ow, mc, oc, mc / oc }'
