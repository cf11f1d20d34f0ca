#!/usr/bin/env bash
# The presets list ZSettings in zvform (forms/presets_list.zvf): on a
# simulated board whose source "Module" is the board process module, a
# presets file made as the scanning server makes it is opened, presets are
# added, selected, renamed by their label and removed. The output must equal
# forms/presets_list.out and the presets file forms/presets_list.ini.
# Usage: zvform_presets_list_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
c=$ZIVRA_ROOT/c
printf '[SCHEDMOD_ZPM]\r\nbEnable=1\r\nProcessCount=2\r\nProcess1=bordermod.zpm\r\nProcess2=deskewmod.zpm\r\n' \
  > "$c/WINDOWS/zpm.ini"
mkdir -p "$c/ZIVRA/BOARD" "$c/ZIVRA/Bin/Presets"
cp "$here/sample/board/START.SCR" "$c/ZIVRA/BOARD/START.SCR"
# The server's part of a new presets file: the scanner and the Default preset.
printf '[General]\r\nScanMake=Zivra\r\nScanModel=Module\r\nGroup Count=0\r\nGroup Selected=0\r\nGroup 0=Default\r\n' \
  > "$c/ZIVRA/Bin/Presets/Module.ini"
for ocx in ZScan ZImgp ComctlLib ZSettings; do "$bin/regsvr32" "$bin/$ocx.ocx" > /dev/null || exit 1; done
bad=0
(cd "$here/forms" && "$bin/zvform" presets_list.zvf) > "$work/out.txt" 2> "$work/err.txt" || bad=1
cat "$work/out.txt"
diff -u "$here/forms/presets_list.out" "$work/out.txt" || { echo "check: the output differs"; bad=1; }
diff -u "$here/forms/presets_list.ini" <(tr -d '\r' < "$c/ZIVRA/Bin/Presets/Module.ini") ||
  { echo "check: the presets file differs"; bad=1; }
[ "$bad" = 0 ] && echo "check: the output and the presets file are as expected"
exit "$bad"
