#!/usr/bin/env bash
# The presets list ZSettings in zvform on a private X server, used as a
# person uses it: the screen shows what zvform's picture of the form holds;
# a click on a preset selects it, a right click beside the items reaches the
# host as RightMouseButtonUpOffItem, a right click on the selected preset
# (whose handler starts the label edit, as the server's menu does) and the
# keys "Night shift" and Enter rename it in the presets file.
#   zvform_presets_display_test.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/xvfb_server.sh"
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
c=$ZIVRA_ROOT/c
printf '[SCHEDMOD_ZPM]\r\nbEnable=1\r\nProcessCount=1\r\nProcess1=deskewmod.zpm\r\n' > "$c/WINDOWS/zpm.ini"
mkdir -p "$c/ZIVRA/BOARD" "$c/ZIVRA/Bin/Presets"
cp "$here/sample/board/START.SCR" "$c/ZIVRA/BOARD/START.SCR"
presets=$c/ZIVRA/Bin/Presets/Module.ini
printf '[General]\r\nGroup Count=2\r\nGroup Selected=0\r\nGroup 0=Default\r\nGroup 1=Letters\r\nGroup 2=Photos\r\n' > "$presets"
for ocx in ZScan ZImgp ComctlLib ZSettings; do "$bin/regsvr32" "$bin/$ocx.ocx" > /dev/null; done

{
  printf '%s\n' 'board-load "C:\\ZIVRA\\BOARD\\START.SCR"' \
    'create Imgp1 ZIMGP.ZImgpCtrl.1 340 10 28 28' 'create Scan1 ZSCAN.ZscanCtrl.1 340 50 28 28' \
    'create Settings1 ZSettingsControl.ZSettings 10 10 310 200' 'mode run' 'set Scan1.DeviceAlias "Module"' \
    'set Scan1.Action 1' 'setref Settings1.ZScanCtl Scan1' 'setref Settings1.ZImgpCtl Imgp1' \
    'set Scan1.IniFileName "C:\\ZIVRA\\Bin\\Presets\\Module.ini"' \
    'set Imgp1.IniFileName "C:\\ZIVRA\\Bin\\Presets\\Module.ini"'
  for n in 0 1 2; do
    printf '%s\n' "set Scan1.IniSectionName \"Group $n ZScan\"" 'set Scan1.Action 9' \
      "set Imgp1.IniSectionName \"Group $n ZImgp\"" 'set Imgp1.Action 3'
  done
  printf '%s\n' 'set Settings1.INIFile "C:\\ZIVRA\\Bin\\Presets\\Module.ini"' \
    'on Settings1.RightMouseButtonUpOnItem call Settings1.BeginEdit' \
    'on Settings1.RightMouseButtonUpOnItem where Settings1' 'picture form.png' 'where Settings1' 'pump 60000'
} > presets.zvs

start_xvfb
# zvform's lines as it prints them (into shown.txt too): waits for the
# line TEXT; zvform ending first fails the test.
until_line() {
  local line
  while IFS= read -r line <&3; do
    printf '%s\n' "$line" >>shown.txt
    [[ $line == $1 ]] && return 0  # TEXT may hold a *
  done
  echo "zvform ended before a line \"$1\":"; cat shown.txt shown.err; exit 1
}
mkfifo lines
"$bin/zvform" --display presets.zvs > lines 2> shown.err &
program=$!
exec 3<lines
# The form is up and its picture taken: the script's last line before the pump.
until_line "Settings1 at *"
window=$(find_window zvform)
shows "$window" form.png || { echo "the screen differs from zvform's picture"; exit 1; }

read -r x y w h < <(awk '$1 == "Settings1" && $2 == "at" { print $3, $4, $5, $6 }' shown.txt)
# The list view fills the control; its icons stand in 76-pixel cells from
# its top-left corner, the icon 4 pixels down in each.
item_x() { echo $((x + 2 + $1 * 76 + 38)); }
item_y=$((y + 2 + 4 + 16))

xdotool mousemove --sync "$(item_x 1)" "$item_y" click 1
until_line 'event Settings1.GroupChanged()'
xdotool mousemove --sync $((x + w - 12)) $((y + h - 12)) click 3
until_line 'event Settings1.RightMouseButtonUpOffItem()'
xdotool mousemove --sync "$(item_x 1)" "$item_y" click 3
until_line 'event Settings1.RightMouseButtonUpOnItem()'
# The handler's second line runs after BeginEdit: the label edit is open.
until_line "Settings1 at *"
xdotool type --delay 20 'Night shift'
xdotool key Return
# A right click after the keys: its event comes once the keys were handled.
xdotool mousemove --sync $((x + w - 12)) $((y + h - 12)) click 3
until_line 'event Settings1.RightMouseButtonUpOffItem()'
grep -qx "Group 1=Night shift" <(tr -d "\r" < "$presets") || { echo "the presets file does not hold the new name:"; cat shown.txt shown.err; tr -d "\r" < "$presets" | grep "^Group"; exit 1; }
grep -qx 'Group Selected=1' <(tr -d '\r' < "$presets")
echo "the presets list on the X server: clicked, right-clicked and renamed"
