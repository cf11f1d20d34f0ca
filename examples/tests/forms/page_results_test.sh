#!/usr/bin/env bash
# The page hand-off as a person runs it: on a simulated board of its own,
# zvform runs forms/page_results.zvf, whose reader zvtakepage writes each
# page it takes from "ZIVRAXXX" as a TIFF file; the pages must equal the
# feeder's sheets pixel for pixel (check_scan.sh on the pages put together).
# Usage: page_results_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
export ZIVRA_ROOT=$(mktemp -d /tmp/zivra-pages-XXXXXX)
trap 'rm -rf "$ZIVRA_ROOT"' EXIT
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
ini=$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$ini"
paper=$ZIVRA_ROOT/paper
bash "$here/make_scan_pages.sh" "$paper" 4 bitonal 0
board_slot "$here/sample/board" "ScannerPages=$paper"
mkdir -p "$ZIVRA_ROOT/c/ZIVRA/BOARD" "$ZIVRA_ROOT/c/ZIVRA/SCANNED"
cp "$here/sample/board/START.SCR" "$ZIVRA_ROOT/c/ZIVRA/BOARD/START.SCR"
for ocx in ZScan.ocx ZJobResultCol.ocx; do "$bin/regsvr32" "$bin/$ocx" > /dev/null || exit 1; done
out=$ZIVRA_ROOT/c/ZIVRA/SCANNED
"$bin/zvform" "$here/forms/page_results.zvf" > "$ZIVRA_ROOT/run.txt" || { cat "$ZIVRA_ROOT/run.txt"; exit 1; }
cat "$ZIVRA_ROOT/run.txt"
[ "$(grep -c '^ZIVRAXXX: ' "$ZIVRA_ROOT/run.txt")" = 4 ] || { echo "check: not 4 pages taken"; exit 1; }
[ "$(grep -c '^Jobs1.Count = 1$' "$ZIVRA_ROOT/run.txt")" = 4 ] || { echo "check: a page did not hold one result"; exit 1; }
tiffcp "$out/page-1.tif" "$out/page-2.tif" "$out/page-3.tif" "$out/page-4.tif" "$ZIVRA_ROOT/pages.tif" || exit 1
bash "$here/check_scan.sh" bitonal "$ZIVRA_ROOT/pages.tif" "$paper" simplex
