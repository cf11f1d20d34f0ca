#!/usr/bin/env bash
# regsvr32 /u of a registered library, killed or failing as on a full disk
# at each call that changes a file:
#   killed: regsvr32 /u run again succeeds and leaves no key of the library;
#   failing: regsvr32 /s /u answers failure (non-zero exit) unless it left no
#     key of the library, and a run again then leaves none.
# "No key" is the registry as a clean regsvr32 /u leaves it: the bare
# CLSID, Interface and TypeLib folders.
#   regsvr32_killed.sh KILL_POINTS_SH REGSVR32 LIBRARY...
set -uo pipefail
source "${1:?kill_points.sh}"
regsvr32=${2:?regsvr32}
shift 2
work=$(mktemp -d "/tmp/zivra regsvr32 é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
hive=$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_CLASSES_ROOT.reg
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The keys of the classes root but the bare folders, one a line.
keys_left() { grep '^K ' "$hive" | grep -vxE 'K (CLSID|Interface|TypeLib)?'; }

for library in "$@"; do
  name=$(basename "$library")
  rm -rf "$ZIVRA_ROOT" && mkdir -p "$ZIVRA_ROOT"
  "$regsvr32" /s "$library" || { bad "$name does not register"; continue; }
  cp "$hive" "$work/registered"
  restore() { cp "$work/registered" "$hive" && rm -f "$hive.saved"; }
  mapfile -t points < <(restore && kill_points "$regsvr32" /s /u "$library")
  [ -z "$(keys_left)" ] || bad "$name: regsvr32 /u leaves $(keys_left | head -3)"
  for point in "${points[@]}"; do
    read -r call n <<< "$point"
    restore
    killed_at "$call" "$n" "$regsvr32" /s /u "$library" 2> /dev/null
    "$regsvr32" /u "$library" > "$work/again.out" 2>&1 ||
      bad "$name killed at $call $n: regsvr32 /u again fails: $(cat "$work/again.out")"
    [ -z "$(keys_left)" ] || bad "$name killed at $call $n, then again: left $(keys_left | head -3)"

    restore
    failed_at "$call" "$n" ENOSPC "$regsvr32" /s /u "$library" 2> /dev/null
    status=$?
    [ "$status" != 0 ] || [ -z "$(keys_left)" ] ||
      bad "$name ENOSPC at $call $n: success told with $(keys_left | wc -l) keys left"
    "$regsvr32" /s /u "$library" || bad "$name ENOSPC at $call $n: regsvr32 /u again fails"
    [ -z "$(keys_left)" ] || bad "$name ENOSPC at $call $n, then again: left $(keys_left | head -3)"
  done
  echo "$name: regsvr32 /u killed and failed at each of ${#points[@]} calls, then run again"
done
[ "$fail" = 0 ] && echo "regsvr32 /u: repeatable after a kill, failures told"
exit $fail
