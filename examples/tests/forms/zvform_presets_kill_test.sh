#!/usr/bin/env bash
# Each change of the presets list ZSettings (adding, renaming by the label,
# removing) run in zvform and killed at every call that changes the presets
# file or its temporary copy: the presets file is then the old one or the
# new one, byte for byte, and the next opening shows its presets without an
# error.
# Usage: zvform_presets_kill_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
export KILL_POINTS_TMP=$work
. "$here/simulated_board.sh"
. "$here/tests/kill_points.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
c=$ZIVRA_ROOT/c
printf '[SCHEDMOD_ZPM]\r\nbEnable=0\r\nProcessCount=0\r\n' > "$c/WINDOWS/zpm.ini"
mkdir -p "$c/ZIVRA/BOARD" "$c/ZIVRA/Bin/Presets"
cp "$here/sample/board/START.SCR" "$c/ZIVRA/BOARD/START.SCR"
presets=$c/ZIVRA/Bin/Presets/Module.ini
printf '[General]\r\nScanMake=Zivra\r\nScanModel=Module\r\nGroup Count=0\r\nGroup Selected=0\r\nGroup 0=Default\r\n' \
  > "$presets"
for ocx in ZScan ZImgp ComctlLib ZSettings; do "$bin/regsvr32" "$bin/$ocx.ocx" > /dev/null || exit 1; done

# The form of every script: the two controls bound to the list, which opens
# the presets file.
form() {
  cat <<'EOF'
board-load "C:\\ZIVRA\\BOARD\\START.SCR"
create Imgp1 ZIMGP.ZImgpCtrl.1 340 10 28 28
create Scan1 ZSCAN.ZscanCtrl.1 340 50 28 28
create Settings1 ZSettingsControl.ZSettings 10 10 310 200
mode run
set Scan1.DeviceAlias "Module"
set Scan1.Action 1
setref Settings1.ZScanCtl Scan1
setref Settings1.ZImgpCtl Imgp1
EOF
  [ "${1:-}" = server ] && cat <<'EOF'
set Scan1.IniFileName "C:\\ZIVRA\\Bin\\Presets\\Module.ini"
set Scan1.IniSectionName "Group 0 ZScan"
set Scan1.Action 9
set Imgp1.IniFileName "C:\\ZIVRA\\Bin\\Presets\\Module.ini"
set Imgp1.IniSectionName "Group 0 ZImgp"
set Imgp1.Action 3
EOF
  echo 'set Settings1.INIFile "C:\\ZIVRA\\Bin\\Presets\\Module.ini"'
}

# Groups 0 to 2, group 1 selected: a change below writes nothing else.
{ form server; printf '%s\n' 'call Settings1.GroupAdd "Letters"' 'call Settings1.GroupAdd "Photos"' \
  'set Settings1.GroupSelected 1'; } > "$work/setup.zvf"
{ form; echo 'call Settings1.GroupAdd "Cards"'; } > "$work/add.zvf"
{ form; printf '%s\n' 'call Settings1.BeginEdit' 'type "Night shift\n"'; } > "$work/rename.zvf"
{ form; echo 'call Settings1.GroupRemove 1'; } > "$work/remove.zvf"

run() { (cd "$work" && "$@") > "$work/out.txt" 2>&1; }
bad=0
run "$bin/zvform" setup.zvf || { cat "$work/out.txt"; echo "check: the presets could not be set up"; exit 1; }
cp "$presets" "$work/old.ini"

# A key of [General] in the presets file.
general() { awk -v k="$1" '{ sub(/\r$/, "") } /^\[/ { in_g = ($0 == "[General]"); next }
  in_g && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$presets"; }

# The next opening: no error, and the list as long as the file says, its
# last preset the file's last.
opens() {
  local count
  count=$(general "Group Count")
  { form; echo "expect Settings1.GroupCount $count"; echo "call Settings1.GroupDescription $count"; } > "$work/open.zvf"
  run "$bin/zvform" open.zvf || return 1
  grep -q '^error' "$work/out.txt" && return 1
  grep -qxF "Settings1.GroupDescription -> \"$(general "Group $count")\"" "$work/out.txt"
}

for change in add rename remove; do
  cp "$work/old.ini" "$presets"
  run "$bin/zvform" "$change.zvf" || { cat "$work/out.txt"; echo "check: $change failed"; bad=1; continue; }
  cp "$presets" "$work/new.ini"
  cmp -s "$work/old.ini" "$work/new.ini" && { echo "check: $change changed nothing"; bad=1; continue; }
  cp "$work/old.ini" "$presets"
  points=0
  while read -r call n; do
    cp "$work/old.ini" "$presets"
    (cd "$work" && killed_at "$call" "$n" "$bin/zvform" "$change.zvf") > /dev/null 2>&1
    points=$((points + 1))
    if cmp -s "$presets" "$work/old.ini"; then
      state=old
    elif cmp -s "$presets" "$work/new.ini"; then
      state=new
    else
      echo "check: $change killed at $call $n leaves a presets file neither old nor new:"
      diff <(tr -d '\r' < "$work/new.ini") <(tr -d '\r' < "$presets") | head -20
      bad=1
      continue
    fi
    opens || { echo "check: after $change killed at $call $n ($state file) the next opening fails:"; cat "$work/out.txt"; bad=1; }
  done < <(cd "$work" && kill_points_on Module.ini "$bin/zvform" "$change.zvf")
  echo "check: $change killed at each of $points calls"
  [ "$points" -gt 0 ] || bad=1
done
[ "$bad" = 0 ] && echo "check: every killed change left the presets file old or new, and it opens"
exit "$bad"
