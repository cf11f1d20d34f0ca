#!/usr/bin/env bash
# The settings upload wizard's two files, "fuj_409x.ini" and
# "fuj409xini.bin", when its "Finish" is killed at each call that changes
# them, and when each such call fails as on a full disk (ENOSPC): each file
# is then the old one or the new one, whole; a run that wrote a file only
# in part says "File could not be sent."; and the next run writes both.
#   uploader_kill_test.sh BIN
set -euo pipefail
bin=$1
source "$(dirname "$0")/../kill_points.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The machine's root holds a space and a non-ASCII letter.
work=$(mktemp -d "${TMPDIR:-/tmp}/uploader kill é.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root KILL_POINTS_TMP=$work
zpm=$ZIVRA_ROOT/c/ZPM
mkdir -p "$ZIVRA_ROOT/c/WINDOWS" "$zpm"
printf '[Defaults]\r\nZPMPath=C:\\ZPM\r\n' >"$ZIVRA_ROOT/c/WINDOWS/zivra200.ini"
driver=$bin/uploader_finish_driver
files=(fuj_409x.ini fuj409xini.bin)

# The files of a run that typed 200 (new) and of one that typed 100 (old).
keep_as() {
  local f
  for f in "${files[@]}"; do cp "$zpm/$f" "$work/$1.$f"; done
}
"$driver" 200 >/dev/null || fail "a run typing 200 exits with $?"
keep_as new
"$driver" 100 >/dev/null || fail "a run typing 100 exits with $?"
keep_as old
cmp -s "$work/old.fuj409xini.bin" "$work/new.fuj409xini.bin" && fail "the old and new binary files are alike"

restore_old() {
  local f
  for f in "${files[@]}"; do cp "$work/old.$f" "$zpm/$f"; done
}
# Each file the old one or the new one, whole; "new" when both are new.
state() {
  local f all=new
  for f in "${files[@]}"; do
    if cmp -s "$zpm/$f" "$work/new.$f"; then
      continue
    elif cmp -s "$zpm/$f" "$work/old.$f"; then
      all=old
    else
      echo "torn:$f"
      return
    fi
  done
  echo "$all"
}
next_run_works() {
  "$driver" 200 >/dev/null || fail "$1: the next run exits with $?"
  [ "$(state)" = new ] || fail "$1: the next run leaves $(state)"
}

# The calls on the two files (and on whatever the writer puts beside them).
restore_old
points=$(kill_points_on /c/ZPM/ "$driver" 200)
[ "$(grep -c '^write ' <<<"$points")" -ge 2 ] || fail "the files are not written: $points"
grep -Eq '^rename(at2?)? ' <<<"$points" || fail "no file is renamed into place: $points"
count=0
while read -r call n; do
  count=$((count + 1))
  at="killed at $call $n"
  restore_old
  status=0
  killed_at "$call" "$n" "$driver" 200 >/dev/null 2>&1 || status=$?
  now=$(state)
  [ "$now" = old ] || [ "$now" = new ] || fail "$at: $now"
  next_run_works "$at"

  at="$call $n failing with ENOSPC"
  restore_old
  status=0
  failed_at "$call" "$n" ENOSPC "$driver" 200 >"$work/run.txt" 2>&1 || status=$?
  now=$(state)
  case "$status:$now" in
    0:new | 3:old | 3:new) ;;
    *) fail "$at: status $status, files $now: $(cat "$work/run.txt")" ;;
  esac
  next_run_works "$at"
done <<<"$points"
echo "SettingsUploader: its files old or new, whole, at each of $count calls killed or failing with ENOSPC"
