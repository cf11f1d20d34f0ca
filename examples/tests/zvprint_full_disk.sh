#!/usr/bin/env bash
# zvprint printing one page into the picture folder, with each call that
# writes the job's record (JOB.INI) failing as on a full disk: the run either
# says the job failed and exits non-zero, or exits 0 with the record whole
# and saying the job is done. A job is never reported printed while its
# record says otherwise. The plain run prints the page and records it done.
#   zvprint_full_disk.sh ZVPRINT
set -uo pipefail
tool=${1:?zvprint}
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$(dirname "$tool")" && pwd)
source "$here/tests/kill_points.sh"
work=$(mktemp -d "/tmp/zivra zvprint é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
sed "s|^FilterPath=.*|FilterPath=$bin|" "$here/sample/Zivra200.ini" > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
spool=$ZIVRA_ROOT/c/WINDOWS/SPOOL/PRINTERS
job=$spool/JOB00001
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

pbmtext -nomargins "printed page" 2> /dev/null | pnmpad -white -width 320 -height 64 | pnmtotiff -g4 > page.tif 2> /dev/null
printer="Page Printer"

# The record's key, as the profile reads see it.
key() { sed -n "s/^$1=\(.*\)\r\?$/\1/p" "$job/JOB.INI" | tr -d '\r'; }
# What is wrong with a record of a job done, if anything.
done_record() {
  [ -f "$job/JOB.INI" ] || { echo "no record"; return; }
  local want="[Job] Printer=$printer Document=zvprint Pages=1 State=Done"
  local got="$(head -n 1 "$job/JOB.INI" | tr -d '\r') Printer=$(key Printer) Document=$(key Document)"
  got+=" Pages=$(key Pages) State=$(key State)"
  [ "$got" = "$want" ] || echo "the record says: $got"
}

# The plain run, which adds the printer for the runs below.
"$tool" --install "$printer" page.tif > run.out 2>&1 || bad "the plain run exits with $?: $(cat run.out)"
grep -qF "1 of 1 pages printed on $printer" run.out || bad "the plain run says: $(cat run.out)"
[ -f "$job/PAGE0001.PNG" ] || bad "the plain run leaves no page picture"
why=$(done_record) && [ -z "$why" ] || bad "the plain run: $why"

restore() { rm -rf "$spool"; }
mapfile -t points < <(restore && kill_points_on JOB.INI "$tool" "$printer" page.tif)
[ "${#points[@]}" -gt 0 ] || bad "no call writes the job's record"
for point in "${points[@]}"; do
  read -r call n <<< "$point"
  restore
  failed_at "$call" "$n" ENOSPC "$tool" "$printer" page.tif > run.out 2> run.err
  status=$?
  debris=$(ls -A "$job" 2> /dev/null | grep '\.tmp$')
  [ -z "$debris" ] || bad "ENOSPC at $call $n: temporary files stay: $debris"
  if [ "$status" = 0 ]; then
    why=$(done_record)
    [ -z "$why" ] || bad "ENOSPC at $call $n: exit 0, but $why"
  else
    grep -q '^zvprint: ' run.err || bad "ENOSPC at $call $n: exit $status without a message"
    [ "$(key State 2> /dev/null)" != Done ] || bad "ENOSPC at $call $n: exit $status, yet the job is recorded done"
  fi
done
echo "${#points[@]} writes of the job's record, each failed as on a full disk"
[ "$fail" = 0 ] && echo "zvprint on a full disk: each job recorded done or reported failed"
exit $fail
