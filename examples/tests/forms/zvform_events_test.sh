#!/usr/bin/env bash
# Handlers that take away what the scan control is using, from its own
# PageEnd during a batch of 4 sheets on the simulated board (zvform, run
# under the sanitizers in the test build): one removes the image-processing
# control, one the form control, one loads the form again (the scan
# control itself goes), one starts the device again. None may touch freed
# memory; the removals leave the scan running to its end, the second start
# is refused with 20016 "Device Busy" and the scan goes on, and the reload
# ends the old control's job at its next pass (aborted, after the page of
# that PageEnd is stored; its events go to no form any more). The pages
# stored are whole: equal, pixel for pixel, to the feeder's sheets.
# Usage: zvform_events_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$examples/simulated_board.sh"
simulated_board "$bin" "$examples/sample/board"
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
paper=$work/paper
bash "$examples/make_scan_pages.sh" "$paper" 4 bitonal 4 > /dev/null
board_slot "$examples/sample/board" "ScannerPages=$paper"
mkdir -p "$ZIVRA_ROOT/c/ZIVRA/BOARD" "$ZIVRA_ROOT/c/ZIVRA/SCANNED"
cp "$examples/sample/board/START.SCR" "$ZIVRA_ROOT/c/ZIVRA/BOARD/START.SCR"
for ocx in ZScan ZImgp ZForm; do "$bin/regsvr32" "$bin/$ocx.ocx" > /dev/null || exit 1; done
cp "$here/events/events.form" "$work/events.form"
bad=0
# CASE|HANDLER|SHEETS STORED
cases=(
  'remove-imgp|remove Imgp1|4'
  'remove-form|remove Form1|4'
  'reload|load events.form|2'
  'start-again|expect-error 20016 set Scan1.Action 4|4'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name handler sheets <<< "$row"
  rm -f "$ZIVRA_ROOT/c/ZIVRA/SCANNED/"*
  sed "s|@CASE@|$handler|" "$here/events/scan.zvs" > "$work/$name.zvs"
  if ! (cd "$work" && "$bin/zvform" "$name.zvs") > "$work/$name.out" 2>&1; then
    echo "check: $name: zvform failed"
    cat "$work/$name.out"
    bad=1
    continue
  fi
  # The feeder's end is the batch's only error.
  if grep -qv '(20025, ' <(grep '^event Scan1.Error' "$work/$name.out"); then
    echo "check: $name: the scan reported an error"
    cat "$work/$name.out"
    bad=1
  fi
  if grep -q '^expect failed' "$work/$name.out"; then
    echo "check: $name: an expect failed"
    cat "$work/$name.out"
    bad=1
  fi
  bash "$examples/check_scan.sh" bitonal "$ZIVRA_ROOT/c/ZIVRA/SCANNED/letters.tif" "$paper" simplex "$sheets" \
    > "$work/$name.check" || { echo "check: $name:"; cat "$work/$name.check"; bad=1; }
done
[ "$bad" = 0 ] && echo "check: every handler ran without harm, the pages stored are whole"
exit "$bad"
