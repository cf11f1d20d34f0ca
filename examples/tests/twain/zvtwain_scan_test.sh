#!/bin/bash
# zvtwain scanning as a person runs it: the board sample with the "TWAIN
# SOURCE" scan source, zivra.ds with its scanning server installed, a feeder
# of six letter sheets at 300 dpi (the third and sixth with a back), scanned
# duplex at 300 dpi (a sheet without a back gives an all-white back).
# Scanned without the server's window in native and in memory mode, every
# saved page equals its feeder side pixel for pixel, its image information
# is that of the side and its layout counts the pages received so far;
# --count 3 gives three pages and stops the scanner as the fourth starts;
# --file is refused.
# Usage: zvtwain_scan_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/zvtwain-scan-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
paper=$work/paper
bash "$here/make_scan_pages.sh" "$paper" 6 bitonal 3 >/dev/null 2>&1 || { echo "FAIL: no paper"; exit 1; }
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
source_name="Zivra Torrent TWAIN Data Src"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }

# Before the board's slot is written the scanner cannot be reserved: the
# open is refused after the server's one box, and its clean-up shows none.
out=$("$tool" --source "$source_name" --identity 2>&1)
[ $? -eq 1 ] || fail "an open without a scanner is not refused"
has "^MessageBox \[Scanner Error\] Unable to communicate with the scanner"
grep -q "Cleanup_COM_Server" <<<"$out" && fail "the clean-up after a failed reservation shows a box"
board_slot "$here/sample/board" "ScannerPages=$paper" ScannerBackSide=1

# Scans without the server's window go on without asking the person.
unattended_relay
# The first open writes the scanner's presets; the person turns duplex on.
out=$("$tool" --source "$source_name" --identity 2>&1) || fail "the first open exits with $?"
presets="$ZIVRA_ROOT/c/ZIVRA/Bin/Presets/CV-20 De.INI"
grep -q '^ScanDuplex=0' "$presets" || fail "no duplex setting in the presets"
sed -i 's/^ScanDuplex=0/ScanDuplex=1/' "$presets"

# The sides the feeder delivers, in order: a sheet's front, then its back
# (all white without a back file).
pbmmake -white 2550 3300 >"$work/blank.pbm"
sides() {
  local f
  for f in "$paper"/sheet-[0-9][0-9][0-9].pbm; do
    echo "$f"
    if [ -f "${f%.pbm}-back.pbm" ]; then echo "${f%.pbm}-back.pbm"; else echo "$work/blank.pbm"; fi
  done
}
# Every page saved equals its side, as plain netpbm bytes; the first
# $2 sides when given.
same_pages_of() {
  local dir=$1 want=${2:-0} n=0 side page
  for side in $(sides); do
    [ "$want" -gt 0 ] && [ "$n" -ge "$want" ] && break
    n=$((n + 1))
    page=$(printf '%s/page-%03d.pbm' "$dir" $n)
    [ -f "$page" ] || fail "no page $n in $dir"
    pamtopnm <"$page" >"$work/got.pnm" || fail "page $n does not decode"
    pamtopnm <"$side" >"$work/want.pnm"
    cmp -s "$work/got.pnm" "$work/want.pnm" || fail "page $n of $dir differs from $side"
  done
  [ "$(ls "$dir" | wc -l)" = "$n" ] || fail "not $n pages in $dir: $(ls "$dir")"
}
# Each page line: the image information of a bitonal letter side at 300
# dpi (2550 x 3300, one sample of one bit, chunky, black and white,
# uncompressed), the letter frame, document 1, and page and frame numbers
# equal, counting the pages received so far (the server may run ahead of the
# application, never behind).
info="2550x3300, 300x300 dpi, samples 1, bits per sample 1 0 0 0 0 0 0 0, bits per pixel 1, planar FALSE, TWPT_BW, TWCP_NONE"
page_lines() {
  local mode=$1 total=$2 n numbers
  for n in $(seq "$total"); do
    numbers=$(grep -E "^page $n: $info, frame \(0.00, 0.00, 8.50, 11.00\), document 1 page [0-9]+ frame [0-9]+, $mode, [0-9]+ ms$" <<<"$out" |
      sed -E 's/.* page ([0-9]+) frame ([0-9]+),.*/\1 \2/')
    [ -n "$numbers" ] || fail "no line for page $n in $mode mode"
    set -- $numbers
    [ "$1" = "$2" ] && [ "$1" -ge "$n" ] && [ "$1" -le "$total" ] || fail "page $n counts $1 pages and $2 frames"
  done
}

at300=(--set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300)
for mode in native memory; do
  mkdir -p "$work/$mode"
  out=$(timeout 240 "$tool" --source "$source_name" "${at300[@]}" --$mode "$work/$mode" 2>&1) ||
    fail "a $mode scan exits with $?"
  page_lines "$mode" 12
  has "^pages 12, "
  same_pages_of "$work/$mode"
done

# --count 3: the server asks the scanner to stop as the fourth side starts
# (the second sheet's back), so the scan ends without asking for the third
# sheet; here that sheet stalls, and a scanner that went on would wait there
# until the scan control's time-out, which the server shows in its box.
board_slot "$here/sample/board" "ScannerPages=$paper" ScannerBackSide=1 ScannerStallSheet=3
mkdir -p "$work/three"
out=$(timeout 120 "$tool" --source "$source_name" "${at300[@]}" --count 3 "$work/three" 2>&1) ||
  fail "--count 3 exits with $?"
has "^pages 3, "
grep -q "Zscan1_Error" <<<"$out" && fail "the scanner went on past the fourth side"
[ "$(ls "$work/three" | wc -l)" = 3 ] || fail "not 3 pages: $(ls "$work/three")"
same_pages_of "$work/three" 3
board_slot "$here/sample/board" "ScannerPages=$paper" ScannerBackSide=1

# A folder whose name holds a backslash, named from the folder it is in, is
# written into as it is.
mkdir -p "$work/named/a\\b"
out=$(cd "$work/named" && timeout 120 "$tool" --source "$source_name" "${at300[@]}" --count 1 'a\b' 2>&1) ||
  fail "a scan into a\\b exits with $?"
same_pages_of "$work/named/a\\b" 1
board_slot "$here/sample/board" "ScannerPages=$paper" ScannerBackSide=1

# --discard: the pages are transferred and counted, none is written.
written() { find "$work" -name 'page-*.pbm' | wc -l; }
before=$(written)
out=$(cd "$work" && timeout 120 "$tool" --source "$source_name" "${at300[@]}" --count 2 --discard 2>&1) ||
  fail "--discard exits with $?"
has "^pages 2, "
[ "$(written)" = "$before" ] || fail "--discard wrote pages"
board_slot "$here/sample/board" "ScannerPages=$paper" ScannerBackSide=1

# Brightness: this scanner offers the eight density levels, not the percent
# steps, so the source puts only brightness near 0 (level 5) and refuses the
# rest. With the person's preset at level 3, 20 reaches the scan control
# (its brightness reads 0, the Default preset the scan saves holds level
# 5); the simulated scanner feeds its page files as they are whatever the
# level, so the page is the feeder's side all the same.
sed -i 's/^ScanDensity=16/ScanDensity=4/' "$presets"
out=$("$tool" --source "$source_name" --caps 2>&1) || fail "--caps at level 3 exits with $?"
grep -q "MSG_GETCURRENT: TW_ONEVALUE TWTY_FIX32 375.0000" <(grep -A2 '^ICAP_BRIGHTNESS' <<<"$out") ||
  fail "level 3 is not brightness 375"
mkdir -p "$work/bright"
out=$(timeout 240 "$tool" --source "$source_name" "${at300[@]}" --set ICAP_BRIGHTNESS=20 --count 1 "$work/bright" 2>&1) ||
  fail "a scan with brightness 20 exits with $?"
has "^ICAP_BRIGHTNESS=20: set$"
grep -q '^ScanDensity=16' "$presets" || fail "the saved preset is not at level 5: $(grep ScanDensity "$presets")"
pamtopnm <"$work/bright/page-001.pbm" >"$work/got.pnm" && pamtopnm <"$paper/sheet-001.pbm" >"$work/want.pnm" &&
  cmp -s "$work/got.pnm" "$work/want.pnm" || fail "the page scanned at brightness 20 differs from its side"
out=$("$tool" --source "$source_name" --caps 2>&1) || fail "--caps after the scan exits with $?"
grep -q "MSG_GETCURRENT: TW_ONEVALUE TWTY_FIX32 0.0000" <(grep -A2 '^ICAP_BRIGHTNESS' <<<"$out") ||
  fail "the scanner's brightness after the scan"

mkdir -p "$work/file"
out=$(timeout 240 "$tool" --source "$source_name" --file "$work/file" 2>&1)
[ $? -eq 1 ] || fail "--file is not refused with status 1"
has "condition code 10 \(TWCC_BADVALUE\)"
[ -z "$(ls "$work/file")" ] || fail "--file wrote pages"
echo "zvtwain: 12 sides native and in memory equal to the feeder's, --count 3 stops the scanner, --file refused"
