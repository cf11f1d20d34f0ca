#!/bin/bash
# zvisis writing a page file over the page of an earlier job, as a Group 4
# TIFF file and as rows (PBM), killed or failing as on a full disk at each
# call that changes a file: the page file is the old one or the new one,
# whole, and a run that fails reports it (non-zero exit) and keeps the old.
#   zvisis_killed.sh ZVISIS SAMPLE_BOARD_FOLDER
set -u
tool=$1
sample=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/kill_points.sh"
work=$(mktemp -d "/tmp/zivra zvisis é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$(dirname "$tool")" "$sample"
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[default]\r\nPARM_SCANTYPE=2\r\nPARM_SCANAHEAD=0\r\n' > "$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
bash "$here/make_scan_pages.sh" "$work/two" 2 bitonal 0 > /dev/null 2>&1
mkdir -p "$work/one" && cp "$work/two/sheet-001"* "$work/one/"

# compression | page file
modes=("4|page-001.tif" "1|page-001.pbm")
for mode in "${modes[@]}"; do
  IFS='|' read -r compression leaf <<< "$mode"
  page=$work/out/$leaf
  run() { "$tool" --source Isis --compression "$compression" "$work/out"; }
  # The old page: the second of two sheets, under the first's name.
  rm -rf "$work/out"
  board_slot "$sample" "ScannerPages=$work/two"
  run > /dev/null 2>&1 || bad "compression $compression: the first job fails"
  cp "$work/out/${leaf/001/002}" "$work/old"
  # The new page: the first sheet alone.
  board_slot "$sample" "ScannerPages=$work/one"
  rm -rf "$work/out"
  run > /dev/null 2>&1 || bad "compression $compression: the second job fails"
  cp "$page" "$work/new"
  cmp -s "$work/old" "$work/new" && bad "compression $compression: the old and new pages are alike"

  # Each run starts from the same board and feeder: a run cut short leaves
  # them part way.
  rm -rf "$work/root.ready" && cp -a "$ZIVRA_ROOT" "$work/root.ready"
  restore() {
    rm -rf "$ZIVRA_ROOT" "$work/out" && cp -a "$work/root.ready" "$ZIVRA_ROOT"
    mkdir "$work/out" && cp "$work/old" "$page"
  }
  report=$(replaced_whole_at_each_point "$page" "$work/old" "$work/new" restore "" \
    "$tool" --source Isis --compression "$compression" "$work/out") ||
    bad "compression $compression: $(sed '$d' <<<"$report")"
  echo "zvisis --compression $compression: killed or failing at each of $(tail -n 1 <<<"$report") calls"
done
[ "$fail" = 0 ] && echo "zvisis killed or failing: each page file old or new, whole"
exit $fail
