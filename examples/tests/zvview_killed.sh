#!/usr/bin/env bash
# zvview writing the picture of a page over an older picture, killed or
# failing as on a full disk at each call that changes a file: the picture
# is the old one or the new one, whole, and a run that fails reports it
# (non-zero exit) and keeps the old one.
#   zvview_killed.sh ZVVIEW
set -uo pipefail
zvview=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kill_points.sh"
work=$(mktemp -d "/tmp/zivra zvview é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

pgmramp -diagonal 300 200 | pgmtopbm -threshold | pnmtotiff -none > page.tif 2> /dev/null
"$zvview" page.tif new.png > /dev/null || bad "zvview fails"
"$zvview" --rotate 1 page.tif old.png > /dev/null || bad "zvview --rotate 1 fails"
cmp -s old.png new.png && bad "the old and new pictures are alike"

restore() { cp old.png view.png; }
report=$(replaced_whole_at_each_point view.png old.png new.png restore "" "$zvview" page.tif "$work/view.png") ||
  bad "the picture: $(sed '$d' <<<"$report")"
[ "$fail" = 0 ] && echo "zvview killed or failing at each of $(tail -n 1 <<<"$report") calls: the picture old or new, whole"
exit $fail
