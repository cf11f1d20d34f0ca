#!/usr/bin/env bash
# Settings files that an editor saved with a UTF-8 byte-order mark before
# their first section, as the programs meet them: the main INI file
# (zvstatus lists its sections; its [Defaults] name the filters and
# modules), a chain file (zvchain) and a clean-up settings file (zvconvert
# --clean). Each program reads the first section as it reads it without the
# mark.
#   marked_ini_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
sample=$(cd "$(dirname "$0")/../sample" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export ZIVRA_ROOT=$work/root
mkdir -p root/c/WINDOWS out
mark=$'\xEF\xBB\xBF'
failures=0
fail() { echo "FAIL: $*"; sed 's/^/  /' run.out; failures=$((failures + 1)); }

# A white page with three specks the clean-up takes away.
{
  echo "P1 32 32"
  for y in $(seq 0 31); do
    for x in $(seq 0 31); do
      case "$x,$y" in 8,8 | 20,12 | 12,24) printf '1 ' ;; *) printf '0 ' ;; esac
    done
    echo
  done
} | pnmtotiff -none > page.tif 2> /dev/null
# The sample files (their comments left out), each with the mark first.
{ printf '%s' "$mark"; sed "s|^FilterPath=.*|FilterPath=$bin|; s|^ZPMPath=.*|ZPMPath=$bin|" "$sample/Zivra200.ini"; } \
  > root/c/WINDOWS/Zivra200.ini
{ printf '%s' "$mark"; sed '/^;/d' "$sample/border_chain.ini"; } > chain.ini
printf '%s[Cleanup]\r\nbSpecRemove=1\r\nnSpecWidth=3\r\nnSpecHeight=3\r\n' "$mark" > cleanup.ini

# NAME | COMMAND | a line its output must hold (an extended regular expression)
while IFS='|' read -r name command wanted; do
  eval "$command" > run.out 2>&1
  status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status"
  [ "$(grep -cE "$wanted" run.out)" -gt 0 ] || fail "$name: no line matching '$wanted'"
done << 'EOF'
the main file's section list|"$bin/zvstatus" 0|^  \[Defaults\]$
a chain's first section and the main file's module folder|"$bin/zvchain" "$work/chain.ini" Chain out page.tif|^summary: pages=1 failed=0
clean-up settings and the main file's filter folder|"$bin/zvconvert" --clean cleanup.ini Cleanup out page.tif|cleaned: specks 3
EOF
[ "$failures" = 0 ] && echo "check: every program read the marked files' first sections"
exit "$((failures > 0))"
