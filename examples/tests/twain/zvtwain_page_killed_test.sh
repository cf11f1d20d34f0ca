#!/bin/bash
# zvtwain writing a page file over the page of an earlier scan, killed or
# failing as on a full disk at each call on that file: the page is the old
# one or the new one, whole, and a run that fails says so (non-zero exit)
# and keeps the old one. Only zvtwain is traced, not the server it starts.
# Usage: zvtwain_page_killed_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "/tmp/zvtwain page é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
export KILL_POINTS_TMP=$work
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
. "$here/tests/kill_points.sh"
kill_points_follow=
simulated_board "$bin" "$here/sample/board"
bash "$here/make_scan_pages.sh" "$work/paper" 1 bitonal 0 >/dev/null 2>&1 || { echo "FAIL: no paper"; exit 1; }
board_slot "$here/sample/board" "ScannerPages=$work/paper"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
unattended_relay
source_name="Zivra Torrent TWAIN Data Src"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
page=$work/pages/page-001.pbm
scan() { "$tool" --source "$source_name" --count 1 "$work/pages"; }

# A run's server ends with its client; the next run starts once it has.
servers_ended() { relay_servers_ended || bad "a server outlives its client"; }

# The new page, and an old one of another size under its name.
mkdir -p "$work/pages"
scan > "$work/run.out" 2>&1 || { echo "FAIL: the first scan fails"; cat "$work/run.out"; exit 1; }
servers_ended
cp "$page" "$work/new.pbm"
pbmmake -white 16 8 > "$work/old.pbm"
# Each run starts from the same board and feeder: a run cut short leaves
# them part way.
cp -a "$ZIVRA_ROOT" "$work/root.ready"
restore() {
  rm -rf "$ZIVRA_ROOT" "$work/pages" && cp -a "$work/root.ready" "$ZIVRA_ROOT"
  mkdir "$work/pages" && cp "$work/old.pbm" "$page"
}
# zvtwain alone is traced; each run's server ends with its client before
# the next run starts.
restore_after_servers() { relay_servers_ended; restore; }
report=$(replaced_whole_at_each_point "$page" "$work/old.pbm" "$work/new.pbm" restore_after_servers page-001 \
  "$tool" --source "$source_name" --count 1 "$work/pages") || bad "the page: $(sed '$d' <<<"$report")"
servers_ended
points=$(tail -n 1 <<<"$report")
[ "$points" -ge 2 ] || bad "only $points calls on the page file"
# The next run writes the page.
restore
scan > "$work/run.out" 2>&1 || bad "the run after exits with $?"
servers_ended
[ "$(copy_of "$page" "$work/old.pbm" "$work/new.pbm")" = new ] || bad "the run after leaves no new page"
[ "$fail" = 0 ] && echo "zvtwain's page file killed or failing at $points calls: old or new, whole, each time"
exit "$fail"
