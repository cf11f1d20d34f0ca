#!/bin/bash
# zvscan as a person runs it, on the simulated board with the scanner
# stand-in's feeder filled from a folder of generated letter pages, through
# the sample's default source, the board module (which loads the board with
# its own script), and through the scanning API's own board road ("Desk"):
# a duplex job until paper out with every side in the document equal to its
# page; a jam that keeps the sides before it and gives its status; a sheet
# whose file does not read, which misfeeds as a jam does; a gray
# job into JPEG pages; a source whose scanner the board was not loaded for;
# the usage.
set -u
tool=$1
sample=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$(dirname "$tool")" "$sample"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qF -- "$1" <<<"$out" || fail "the output lacks: $1"; }
lacks() { grep -qF -- "$1" <<<"$out" && fail "the output has: $1"; }
scan() { out=$("$tool" --load "$sample/START.SCR" "$@" 2>&1); }

# Three sheets, the second with a back: six sides, the other backs blank.
bash "$here/make_scan_pages.sh" "$work/paper" 3 bitonal 2
duplex_job() {  # SOURCE [zvscan options]
  local source=$1
  shift
  board_slot "$sample" "ScannerPages=$work/paper"
  scan "$@" "$work/out/letters.tif" || fail "a duplex job through $source exits with $?"
  has "source: $source"
  has "sheet 1 front: 2550 x 3300, 1 bit,"
  has "sheet 2 back : 2550 x 3300, 1 bit,"
  has "sheet 3 back : 2550 x 3300, 1 bit,"
  lacks "sheet 4"
  has "summary: sheets=3 sides=6"
  has "document_pages=6"
  printf '%s\n' "$out" > "$work/scan.log"
  out=$(bash "$here/check_scan.sh" bitonal "$work/out/letters.tif" "$work/paper" duplex 2>&1) ||
    fail "the document through $source"
}
duplex_job Module
# The module source's chain (the sample's zpm.ini) read each side's two
# barcodes; the blank backs have none.
out=$(cat "$work/scan.log")
has 'sheet 1 front codes: "ZV-001-F" "sheet 001 front"'
has 'sheet 2 back codes: "ZV-002-B" "sheet 002 back"'
lacks "sheet 1 back codes:"
out=$(bash "$here/check_scan.sh" --codes "$work/scan.log" bitonal "$work/out/letters.tif" "$work/paper" duplex 2>&1) ||
  fail "the codes through Module"
has "check: the codes printed for the 6 sides are those on their pages"
# The check tells codes that are not those of the side.
sed -i 's/"sheet 002 back"/"sheet 002 front"/' "$work/scan.log"
out=$(bash "$here/check_scan.sh" --codes "$work/scan.log" bitonal "$work/out/letters.tif" "$work/paper" duplex 2>&1) &&
  fail "wrong codes pass the check"
has "sheet 2 back: the codes printed"
# The machine's settings files saved by an editor with a UTF-8 byte-order
# mark: every first section is still read, and the chain reads the codes.
cp -a "$ZIVRA_ROOT" "$work/root.plain"
for file in WINDOWS/zpm.ini WINDOWS/Zivra200.ini WINDOWS/kernel.ini WINDOWS/sched.ini ZIVRA/DRIVERS/BPDRIVER.DAT; do
  sed -i '1s/^/\xEF\xBB\xBF/' "$ZIVRA_ROOT/c/$file"
done
duplex_job Module
out=$(cat "$work/scan.log")
has 'sheet 1 front codes: "ZV-001-F" "sheet 001 front"'
rm -rf "$ZIVRA_ROOT" && mv "$work/root.plain" "$ZIVRA_ROOT"
# The module loaded the board with the script it wrote for the CV-20, not
# with the one given.
script=$(cat "$ZIVRA_ROOT/c/ZIVRA/DRIVERS/LOADER.SCR" 2>/dev/null)
grep -qF "LOADPRIM SCANNER CORVID CV20" <<<"$script" || fail "the module's load script: $script"
duplex_job Desk --source Desk
# Its chain (the sample's sched.ini) is empty: no codes.
grep -q "codes:" "$work/scan.log" && { out=$(cat "$work/scan.log"); fail "codes read through Desk"; }
# Scanned again into the same file: a new document, not six more pages.
scan "$work/out/letters.tif" || fail "a second job exits with $?"
has "document_pages=6"
out=$(bash "$here/check_scan.sh" bitonal "$work/out/letters.tif" "$work/paper" duplex 2>&1) || fail "the new document"
[ -n "$(find "$work/out" -name '.*.tmp')" ] && fail "the working file stays"
# The check tells a page that differs.
cp -r "$work/paper" "$work/other-paper"
cp "$work/paper/sheet-001.pbm" "$work/other-paper/sheet-003.pbm"
out=$(bash "$here/check_scan.sh" bitonal "$work/out/letters.tif" "$work/other-paper" duplex 2>&1) &&
  fail "a page that differs passes the check"
has "page 5 of $work/out/letters.tif differs"

# The second sheet jams part way through its front: the first sheet's two
# sides are kept, then the jam's status ends the job.
for source in Module Desk; do
  board_slot "$sample" "ScannerPages=$work/paper" "ScannerJamSheet=2"
  scan --source $source "$work/out/jammed.tif" && fail "a jammed job through $source succeeds"
  has "sheet 2 front: Peripheral paper jam (-38)"
  has "summary: sheets=1 sides=2"
  has "document_pages=2"
  out=$(bash "$here/check_scan.sh" bitonal "$work/out/jammed.tif" "$work/paper" duplex 1 2>&1) ||
    fail "the jammed document through $source"
done

# A sheet whose front or back does not read misfeeds as a jam: the job stops
# at that sheet with the jam's status, the board names the file and why, the
# first sheet's two sides are kept whole, and zvscan fails. Each case spoils
# the second sheet of a copy of the paper: FILE HOW WHY.
misfeeds=(
  "sheet-002.pbm text is not a TIFF, PNG or PNM page"
  "sheet-002-back.pbm text is not a TIFF, PNG or PNM page"
  "sheet-002.pbm cut is a PNM file that does not read as a page"
  "sheet-002-back.pbm link cannot be opened: No such file or directory"
  "sheet-002.pbm folder is a folder"
)
for misfeed in "${misfeeds[@]}"; do
  read -r file how why <<<"$misfeed"
  rm -rf "$work/spoilt" && cp -r "$work/paper" "$work/spoilt"
  spoilt=$work/spoilt/$file
  rm "$spoilt"
  case $how in
    text) echo "not a page" >"$spoilt" ;;
    cut) head -c 100 "$work/paper/$file" >"$spoilt" ;;
    link) ln -s "$work/spoilt/gone.pbm" "$spoilt" ;;
    folder) mkdir "$spoilt" ;;
  esac
  board_slot "$sample" "ScannerPages=$work/spoilt"
  scan --source Desk "$work/out/misfed.tif" && fail "a job with $file $how succeeds"
  has "simulated board: the feeder misfeeds sheet 2: $spoilt $why"
  has "sheet 2 front: Peripheral paper jam (-38)"
  has "summary: sheets=1 sides=2"
  has "document_pages=2"
  out=$(bash "$here/check_scan.sh" bitonal "$work/out/misfed.tif" "$work/paper" duplex 1 2>&1) ||
    fail "the document before the misfeed of $file $how"
done

# Gray pages, one side each, into JPEG pages.
bash "$here/make_scan_pages.sh" "$work/gray-paper" 2 gray 0
for source in Module Desk; do
  board_slot "$sample" "ScannerPages=$work/gray-paper"
  rm -rf "$work/out/gray"
  scan --source $source --gray --simplex "$work/out/gray" || fail "a gray job through $source exits with $?"
  has "sheet 2 front: 2550 x 3300, 8 bits, 8415000 bytes from the board"
  lacks "back"
  has "summary: sheets=2 sides=2"
  out=$(bash "$here/check_scan.sh" gray "$work/out/gray" "$work/gray-paper" simplex 2>&1) ||
    fail "the JPEG pages through $source"
done

# A source for another scanner model: the scanner does not open, nothing is
# written.
board_slot "$sample" "ScannerPages=$work/paper"
scan --source Wrong "$work/out/wrong.tif" && fail "another model's source succeeds"
has "scanner open:"
has "(-237)"
[ -e "$work/out/wrong.tif" ] || [ -n "$(find "$work/out" -name '.wrong.tif.*')" ] && fail "a failed job leaves a document"

# A job that hands no page to another process does not map DibMap (the
# memory filter loads it with the first page it publishes), though it loads
# the memory filter.
mkdir -p "$work/empty"
board_slot "$sample" "ScannerPages=$work/empty"
out=$(LD_DEBUG=files "$tool" --load "$sample/START.SCR" --source Desk --simplex "$work/out/empty.tif" 2>&1 |
  sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u)
has "ZMEM32.FLT"
lacks "DibMap.dll"

out=$("$tool" 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
has "usage: zvscan"
echo "zvscan: all checks passed"
