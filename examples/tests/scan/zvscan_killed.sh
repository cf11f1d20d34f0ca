#!/bin/bash
# zvscan --gray writing a side's JPEG page over the page of an earlier job,
# killed or failing as on a full disk at each call that changes a file: the
# page file is the old one or the new one, whole, and a run that fails
# reports it (non-zero exit) and keeps the old one.
#   zvscan_killed.sh ZVSCAN SAMPLE_BOARD_FOLDER
set -u
tool=$1
sample=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/kill_points.sh"
work=$(mktemp -d "/tmp/zivra zvscan é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$(dirname "$tool")" "$sample"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
page=$work/out/sheet-001-front.tif

# The old page: the second of two sheets, stored under the first's name.
bash "$here/make_scan_pages.sh" "$work/paper" 2 gray 0
board_slot "$sample" "ScannerPages=$work/paper"
"$tool" --load "$sample/START.SCR" --source Desk --gray --simplex "$work/out" > /dev/null || bad "the first job fails"
cp "$work/out/sheet-002-front.tif" "$work/old.tif"
# The new page: the first sheet alone.
rm -rf "$work/paper/sheet-002"* "$work/out"
scan() { "$tool" --load "$sample/START.SCR" --source Desk --gray --simplex "$work/out"; }
scan > /dev/null || bad "the second job fails"
cp "$page" "$work/new.tif"
cmp -s "$work/old.tif" "$work/new.tif" && bad "the old and new pages are alike"

# Each run starts from the same board and feeder: a run cut short leaves
# them part way.
cp -a "$ZIVRA_ROOT" "$work/root.ready"
restore() {
  rm -rf "$ZIVRA_ROOT" "$work/out" && cp -a "$work/root.ready" "$ZIVRA_ROOT"
  mkdir "$work/out" && cp "$work/old.tif" "$page"
}
report=$(replaced_whole_at_each_point "$page" "$work/old.tif" "$work/new.tif" restore "" \
  "$tool" --load "$sample/START.SCR" --source Desk --gray --simplex "$work/out") || bad "the page: $(sed '$d' <<<"$report")"
[ "$fail" = 0 ] && echo "zvscan --gray killed or failing at each of $(tail -n 1 <<<"$report") calls: the page old or new, whole"
exit $fail
