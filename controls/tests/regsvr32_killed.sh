#!/usr/bin/env bash
# regsvr32 /u of a registered library, killed or failing as on a full disk
# at the calls that change a file:
#   killed: regsvr32 /u run again succeeds and leaves the registry clean;
#   failing: regsvr32 /s /u answers failure (non-zero exit) unless it left no
#     key of the library, leaves no temporary file beside the hive (but the
#     old hive an unlink that failed left), and a run again then leaves the
#     registry clean.
# Either way, what the run left beside the hive goes with the next process
# that writes the hive.
# Clean is the registry as a clean regsvr32 /u leaves it, byte for byte: the
# bare CLSID, Interface and TypeLib folders and a key of another program's
# (.zvk), there before the library was registered, which a hive emptied by a
# kill would lose; no key of the library.
#
# Each registry change of an unregistration replaces the hive: its new text
# written to a file beside it, exchanged with it (renameat2), the old one
# unlinked. Every write is tried: each is one change the library makes, where
# a kill leaves the registry as that step of its unregistration found it and
# a failure fails that step's own call. A kill at an exchange or an unlink
# leaves the hive as a kill at a write does (a temporary file more), and a
# failure there takes the same way at every change, so of those calls the
# first, middle and last are tried. The flush's calls are all tried.
#
# A run costs most of its time starting (a sanitizer build's libraries), so
# the points run at once, each in roots of its own, as many as the
# processors the test is given (KILL_JOBS) and the machine has.
#   regsvr32_killed.sh KILL_POINTS_SH REGSVR32 LIBRARY...
set -uo pipefail
source "${1:?kill_points.sh}"
regsvr32=${2:?regsvr32}
shift 2
work=$(mktemp -d "/tmp/zivra regsvr32 é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
classes=c/WINDOWS/SYSTEM32/CONFIG/HKEY_CLASSES_ROOT.reg  # in a root
jobs_max=$(nproc)
[ "${KILL_JOBS:-$jobs_max}" -ge "$jobs_max" ] || jobs_max=$KILL_JOBS
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The keys of the classes root but the bare folders and .zvk, one a line.
keys_left() { grep '^K ' "$ZIVRA_ROOT/$classes" | grep -vxE 'K (CLSID|Interface|TypeLib|\.zvk)?'; }

# NAME: whether the classes root is the one a clean regsvr32 /u of the
# library left; and where it is not, the first lines that differ.
clean() { cmp -s "$work/$1.clean" "$ZIVRA_ROOT/$classes"; }
unlike_clean() {
  local hive=$ZIVRA_ROOT/$classes
  if [ -e "$hive" ]; then diff "$work/$1.clean" "$hive" | grep '^[<>]' | head -3; else echo "no hive"; fi
}

# The temporary files beside the hive.
temporary_files() { find "$(dirname "$ZIVRA_ROOT/$classes")" -maxdepth 1 -name '.*.tmp' -printf '%f '; }

# LIBRARY: whether what a run cut short left beside the hive goes with the
# sweep of the next process that writes the hive (a registration).
left_to_sweep() { "$regsvr32" /s "$1" && [ -z "$(temporary_files)" ]; }

# The points tried of those listed, "CALL N" a line.
tried() {
  awk '$1 == "renameat2" || $1 == "unlink" { at[$1, ++n[$1]] = $0; next }
       { print }
       END { for (c in n) {
               print at[c, 1]
               if (n[c] > 2) print at[c, int((n[c] + 1) / 2)]
               if (n[c] > 1) print at[c, n[c]]
             } }' | sort -k1,1 -k2,2n
}

# ROOT a copy of the registered root REGISTERED without the hive's flushed
# copy: that copy stands in for a hive a system that went down left unwritten,
# and a killed process must leave its hive whole without it.
fresh_root() { rm -rf "$2" && cp -a "$1" "$2" && rm -f "$2/$classes.saved"; }

# LIBRARY NAME REGISTERED DIR CALL N: regsvr32 /u killed at the N-th CALL,
# then run again; failing there, then run again; in roots under DIR. Prints
# what went wrong.
try_point() {
  local library=$1 name=$2 registered=$3 dir=$4 call=$5 n=$6 status
  export KILL_POINTS_TMP=$dir ZIVRA_ROOT=$dir/root
  fresh_root "$registered" "$ZIVRA_ROOT"
  # A kill that never came would leave nothing tried.
  killed_at "$call" "$n" "$regsvr32" /s /u "$library" 2> /dev/null
  status=$?
  [ "$status" = 137 ] || bad "$name killed at $call $n: not killed (exit $status)"
  "$regsvr32" /u "$library" > "$dir/again.out" 2>&1 ||
    bad "$name killed at $call $n: regsvr32 /u again fails: $(cat "$dir/again.out")"
  clean "$name" || bad "$name killed at $call $n, then again: unlike a clean /u: $(unlike_clean "$name")"
  left_to_sweep "$library" || bad "$name killed at $call $n: the next write leaves $(temporary_files)"

  fresh_root "$registered" "$ZIVRA_ROOT"
  failed_at "$call" "$n" ENOSPC "$regsvr32" /s /u "$library" 2> /dev/null
  status=$?
  [ "$status" != 0 ] || [ -z "$(keys_left)" ] ||
    bad "$name ENOSPC at $call $n: success told with $(keys_left | wc -l) keys left"
  # The old hive an exchange put beside the new one, when it cannot be
  # unlinked, stays for the next run's sweep.
  [ "$call" = unlink ] || [ -z "$(temporary_files)" ] || bad "$name ENOSPC at $call $n: leaves $(temporary_files)"
  "$regsvr32" /s /u "$library" || bad "$name ENOSPC at $call $n: regsvr32 /u again fails"
  clean "$name" || bad "$name ENOSPC at $call $n, then again: unlike a clean /u: $(unlike_clean "$name")"
  left_to_sweep "$library" || bad "$name ENOSPC at $call $n: the next write leaves $(temporary_files)"
}

names=() counts=()
for library in "$@"; do
  name=$(basename "$library")
  registered=$work/$name.registered
  export ZIVRA_ROOT=$registered
  mkdir -p "$(dirname "$registered/$classes")"
  printf 'ZIVRA REGISTRY 1\nK \nK .zvk\nV  1 7A766B66696C6500\n' > "$registered/$classes"
  "$regsvr32" /s "$library" || { bad "$name does not register"; continue; }
  export ZIVRA_ROOT=$work/$name.listed
  fresh_root "$registered" "$ZIVRA_ROOT"
  mapfile -t listed < <(kill_points "$regsvr32" /s /u "$library")
  [ -z "$(keys_left)" ] || bad "$name: regsvr32 /u leaves $(keys_left | head -3)"
  grep -qxF 'K .zvk' "$ZIVRA_ROOT/$classes" || bad "$name: regsvr32 /u loses .zvk"
  cp "$ZIVRA_ROOT/$classes" "$work/$name.clean"
  points=()
  if [ "${#listed[@]}" -gt 0 ]; then
    mapfile -t points < <(printf '%s\n' "${listed[@]}" | tried)
  else
    bad "$name: regsvr32 /u changes no file"
  fi
  names+=("$name") counts+=("${#points[@]} of its ${#listed[@]}")
  for i in "${!points[@]}"; do
    read -r call n <<< "${points[i]}"
    # Each finished point frees its place (wait -n: the end of any of them).
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
    dir=$work/$name.$(printf %03d "$i")
    mkdir "$dir"
    try_point "$library" "$name" "$registered" "$dir" "$call" "$n" > "$dir.out" 2>&1 &
  done
done
wait

for i in "${!names[@]}"; do
  name=${names[i]}
  for out in "$work/$name".*.out; do
    [ -s "$out" ] || continue
    cat "$out"
    fail=1
  done
  echo "$name: regsvr32 /u killed and failed at ${counts[i]} calls that change a file, then run again"
done
[ "$fail" = 0 ] && echo "regsvr32 /u: repeatable after a kill, failures told"
exit $fail
