#!/usr/bin/env bash
# The scan through the scan control: on a simulated board of its own under
# ZIVRA_ROOT (the board sample with a disk source), the control is
# registered and the form script forms/scan.zvf runs in zvform: the stack of
# 4 letter sheets (one with a back) is scanned duplex into one G4 document,
# then read back by a disk job into single TIFF files. The document's pages
# must equal the feeder's pixel for pixel (check_scan.sh), and each single
# file its page of the document.
# Usage: scan_with_control.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export ZIVRA_ROOT=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-control-XXXXXX)}
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
ini=$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini
# The disk source beside the scanner, and an error log that only logs.
sed -i 's|^Desk=scan1|Disk=disk1\|engine1\|\|Corvid\|CV-20\r\nDesk=scan1|' "$ini"
printf '\r\n[disk1]\r\nType=Source-Disk\r\nImageSource=ACBDISK\r\nSchedulerIni=sched.ini\r\nSchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n' >> "$ini"
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$ini"
paper=$ZIVRA_ROOT/paper
bash "$here/make_scan_pages.sh" "$paper" 4 bitonal 4
board_slot "$here/sample/board" "ScannerPages=$paper"
mkdir -p "$ZIVRA_ROOT/c/ZIVRA/BOARD" "$ZIVRA_ROOT/c/ZIVRA/SCANNED"
cp "$here/sample/board/START.SCR" "$ZIVRA_ROOT/c/ZIVRA/BOARD/START.SCR"
"$bin/regsvr32" "$bin/ZScan.ocx" > /dev/null || exit 1
bad=0
"$bin/zvform" "$here/forms/scan.zvf" || bad=1
out=$ZIVRA_ROOT/c/ZIVRA/SCANNED
bash "$here/check_scan.sh" bitonal "$out/letters.tif" "$paper" duplex || bad=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tiffsplit "$out/letters.tif" "$work/page-" > /dev/null 2>&1
parts=("$work"/page-*.tif)
for i in "${!parts[@]}"; do
  single=$out/page-$((i + 1)).tif
  if ! cmp -s <(tifftopnm "${parts[$i]}" 2> /dev/null) <(tifftopnm "$single" 2> /dev/null); then
    echo "check: $single differs from page $((i + 1)) of the document"
    bad=1
  fi
done
[ -f "$out/page-9.tif" ] && { echo "check: a ninth single file"; bad=1; }
[ "$bad" = 0 ] && echo "check: the ${#parts[@]} single files equal the document's pages pixel for pixel"
exit "$bad"
