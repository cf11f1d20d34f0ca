#!/usr/bin/env bash
# Reset Engine (Action 3) on a reserved scanner of the simulated board, then
# Set Device Settings (Action 10), on each board type the driver reports.
# Building the default script asks the board whether it talks SCSI, which
# halts its OS while the scanner is still reserved; the reset must still
# load the board again with the script and leave it running, so the
# settings reach the scanner afterwards and a scan still works.
# Usage: zvform_reset_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$examples/simulated_board.sh"
simulated_board "$bin" "$examples/sample/board"
mkdir -p "$ZIVRA_ROOT/c/ZIVRA/BOARD"
cp "$examples/sample/board/START.SCR" "$ZIVRA_ROOT/c/ZIVRA/BOARD/START.SCR"
"$bin/regsvr32" "$bin/ZScan.ocx" > /dev/null || exit 1
cat > "$work/reset.zvs" <<'SCRIPT'
board-load "C:\\ZIVRA\\BOARD\\START.SCR"
create Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28
mode run
set Scan1.DeviceAlias "Desk"
set Scan1.Action 1
set Scan1.ActionResetMode 3
set Scan1.Action 3
expect Scan1.DeviceReserved True
set Scan1.Action 10
set Scan1.Action 11
set Scan1.Action 2
SCRIPT
bad=0
# BOARD|SLOT KEYS (the boot PROM's kind gives the board type the driver reports)
cases=(
  'type 11 (model 273)|PromKind=0'
  'type 12 (model 272)|PromKind=1'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name keys <<< "$row"
  board_slot "$examples/sample/board" $keys
  rm -f "$ZIVRA_ROOT/c/ZIVRA/DRIVERS/LOADER.LOG"
  if ! (cd "$work" && "$bin/zvform" reset.zvs) > "$work/out.txt" 2>&1; then
    echo "check: $name: zvform failed"; cat "$work/out.txt"; bad=1; continue
  fi
  if grep -qE '^(error|expect failed)' "$work/out.txt"; then
    echo "check: $name: the reset or the settings failed"; cat "$work/out.txt"; bad=1
  fi
  # The reset ran its script to the end.
  if ! grep -q ': MINGEN 0' "$ZIVRA_ROOT/c/ZIVRA/DRIVERS/LOADER.LOG" 2>/dev/null; then
    echo "check: $name: the reset did not load the board"; bad=1
  fi
done
[ "$bad" = 0 ] && echo "check: after a reset the board runs and takes the settings on every board type"
exit "$bad"
