#!/bin/bash
# zvisis as a person runs it: the ISIS driver over the board module on the
# simulated board, the scanner stand-in's feeder filled with generated
# letter pages. Six two-sided sheets in Group 4 give twelve TIFF files, each
# equal pixel for pixel to its side; two sheets as rows give PBM files, a
# gray sheet a PGM file and a colour sheet a PPM file equal to theirs; a
# source that is not configured, dialogs nobody answers and a wrong
# argument are told.
set -u
tool=$1
sample=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$(dirname "$tool")" "$sample"
# The ISIS source: the board module by file name, given the sample's configuration.
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qF -- "$1" <<<"$out" || fail "the output lacks: $1"; }
# The driver's defaults file: scan type 4 is two-sided, 2 one-sided. A
# two-sided stack is scanned ahead (one job for the stack): a job started
# for each page would give up the back the scanner delivered with its front.
scan_type() {
  printf '[default]\r\nPARM_SCANTYPE=%s\r\nPARM_SCANAHEAD=%s\r\n' "$1" "$([ "$1" = 4 ] && echo 1 || echo 0)" \
    > "$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
}
# FILE equal to the page PAGE, as plain netpbm bytes.
same() {
  local file=$1 page=$2
  case "$file" in
    *.tif) grep -q "FillOrder: msb-to-lsb" <(tiffinfo "$file" 2>/dev/null) || fail "$file: fill order"
           tifftopnm "$file" 2>/dev/null > "$work/got.pnm" || fail "$file does not decode" ;;
    *) cp "$file" "$work/got.pnm" ;;
  esac
  pamtopnm < "$page" > "$work/want.pnm"
  cmp -s "$work/got.pnm" "$work/want.pnm" || fail "$file differs from $page"
}

# Six sheets, each with a back, two-sided, Group 4.
bash "$here/make_scan_pages.sh" "$work/paper" 6 bitonal 1 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$work/paper"
scan_type 4
out=$("$tool" --source Isis --dpi 300 --mode bw --compression 4 "$work/g4" 2>&1) || fail "a duplex scan exits with $?"
has "page 1: 2550 x 3300, 1 bit x 1,"
has "settings: scan type 4, 300 dpi, 1 bit(s) x 1, compression 4"
has "page 12: 2550 x 3300"
has "summary: pages=12"
[ "$(ls "$work/g4" | wc -l)" = 12 ] || fail "not twelve files: $(ls "$work/g4")"
n=0
for sheet in $(seq -f '%03g' 1 6); do
  for side in "" -back; do
    n=$((n + 1))
    same "$(printf '%s/page-%03d.tif' "$work/g4" $n)" "$work/paper/sheet-$sheet$side.pbm"
  done
done

# Two sheets one-sided as rows, and stopped after one with --pages.
bash "$here/make_scan_pages.sh" "$work/two" 2 bitonal 0 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$work/two"
scan_type 2
out=$("$tool" --source Isis --compression 1 "$work/rows" 2>&1) || fail "a rows scan exits with $?"
has "summary: pages=2"
same "$work/rows/page-001.pbm" "$work/two/sheet-001.pbm"
same "$work/rows/page-002.pbm" "$work/two/sheet-002.pbm"
board_slot "$sample" "ScannerPages=$work/two"
out=$("$tool" --source Isis --pages 1 "$work/one" 2>&1) || fail "one page exits with $?"
has "summary: pages=1"

# Folders named with a backslash, from the folder they are in: one that
# exists so is written into as it is, also where the folder its Windows
# reading names is there too; one that does not is a Windows name, and the
# folder it maps to is made and written into, with none of the name as given.
into() {
  board_slot "$sample" "ScannerPages=$work/two"
  out=$(cd "$work/$1" && "$tool" --source Isis --compression 1 --pages 1 "$2" 2>&1) ||
    fail "a scan into $1 $2 exits with $?"
}
mkdir -p "$work/alone/a\\b" "$work/beside/a\\b" "$work/beside/a/b" "$work/mapped/c"
into alone 'a\b'
same "$work/alone/a\\b/page-001.pbm" "$work/two/sheet-001.pbm"
into beside 'a\b'
same "$work/beside/a\\b/page-001.pbm" "$work/two/sheet-001.pbm"
[ -z "$(ls "$work/beside/a/b")" ] || fail "pages for a\\b in a/b: $(ls "$work/beside/a/b")"
into mapped 'c\d'
same "$work/mapped/c/d/page-001.pbm" "$work/two/sheet-001.pbm"
[ ! -e "$work/mapped/c\\d" ] || fail "a folder c\\d is made"

# Gray rows.
bash "$here/make_scan_pages.sh" "$work/gray" 1 gray 0 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$work/gray"
out=$("$tool" --source Isis --mode gray --compression 1 "$work/gray-out" 2>&1) || fail "a gray scan exits with $?"
has "page 1: 2550 x 3300, 8 bits x 1,"
same "$work/gray-out/page-001.pgm" "$work/gray/sheet-001.pgm"

# Colour rows: red, green and blue.
bash "$here/make_scan_pages.sh" "$work/colour" 1 colour 0 >/dev/null 2>&1
board_slot "$sample" "ScannerPages=$work/colour"
out=$("$tool" --source Isis --mode color --compression 1 "$work/colour-out" 2>&1) || fail "a colour scan exits with $?"
has "page 1: 2550 x 3300, 8 bits x 3,"
same "$work/colour-out/page-001.ppm" "$work/colour/sheet-001.ppm"

# A source that is not configured: told, nothing written.
out=$("$tool" --source Nowhere "$work/none" 2>&1) && fail "a missing source succeeds"
has "the scan source does not open"
has "Default Source"
[ -z "$(ls "$work/none" 2>/dev/null)" ] || fail "pages from a missing source"

# The dialogs with nobody to answer them: both are cancelled, nothing is scanned.
board_slot "$sample" "ScannerPages=$work/two"
out=$("$tool" --source Isis --dialog "$work/unattended" 2>&1) && fail "unattended dialogs scan"
has "the scanner settings: ZvrScan:User canceled operation. (-4526)"
[ -z "$(ls "$work/unattended" 2>/dev/null)" ] || fail "pages without an answer to the dialogs"

out=$("$tool" 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
has "usage: zvisis"
out=$("$tool" --help 2>&1) || fail "--help exits with $?"
has "--compression"
echo "zvisis: all checks passed"
