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
which_picture() {
  if cmp -s view.png old.png; then echo old; elif cmp -s view.png new.png; then echo new;
  elif [ -e view.png ]; then echo other; else echo missing; fi
}
mapfile -t points < <(restore && kill_points "$zvview" page.tif "$work/view.png")
for point in "${points[@]}"; do
  read -r call n <<< "$point"
  restore
  killed_at "$call" "$n" "$zvview" page.tif "$work/view.png" > run.out 2>&1
  status=$?
  case "$status:$(which_picture)" in
    137:old | 137:new | 0:new) ;;
    *) bad "killed at $call $n: exit $status, the picture is $(which_picture)" ;;
  esac
  restore
  failed_at "$call" "$n" ENOSPC "$zvview" page.tif "$work/view.png" > run.out 2>&1
  status=$?
  case "$status:$(which_picture)" in
    0:new | [1-9]*:old) ;;
    *) bad "ENOSPC at $call $n: exit $status, the picture is $(which_picture)" ;;
  esac
done
[ "${#points[@]}" -gt 0 ] || bad "no call changes a file"
[ "$fail" = 0 ] && echo "zvview killed or failing at each of ${#points[@]} calls: the picture old or new, whole"
exit $fail
