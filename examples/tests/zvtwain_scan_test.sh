#!/bin/bash
# zvtwain scanning as a person runs it: the board sample with the "TWAIN
# SOURCE" scan source, zivra.ds with its scanning server installed, a feeder
# of six letter sheets at 300 dpi (the third and sixth with a back). Scanned
# without the server's window in native and in memory mode, every saved
# page equals its feeder side pixel for pixel; --count 3 stops after three
# pages; --file is refused.
# Usage: zvtwain_scan_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/zvtwain-scan-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
install_twain "$ZIVRA_ROOT" "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }
# The sides the feeder delivers, in order (a sheet's back after its front).
sides() {
  local f
  for f in "$1"/sheet-[0-9][0-9][0-9].pbm; do
    echo "$f"
    [ -f "${f%.pbm}-back.pbm" ] && echo "${f%.pbm}-back.pbm"
  done
}
# Every page saved equals its side, as plain netpbm bytes.
same_pages() {
  local dir=$1 paper=$2 n=0 side
  for side in $(sides "$paper"); do
    n=$((n + 1))
    [ -f "$(printf '%s/page-%03d.pbm' "$dir" $n)" ] || fail "no page $n in $dir"
    pamtopnm <"$(printf '%s/page-%03d.pbm' "$dir" $n)" >"$work/got.pnm" || fail "page $n does not decode"
    pamtopnm <"$side" >"$work/want.pnm"
    cmp -s "$work/got.pnm" "$work/want.pnm" || fail "page $n of $dir differs from $side"
  done
  [ "$(ls "$dir" | wc -l)" = "$n" ] || fail "not $n pages in $dir: $(ls "$dir")"
}

paper=$work/paper
bash "$here/make_scan_pages.sh" "$paper" 6 bitonal 3 >/dev/null 2>&1 || fail "no paper"
for mode in native memory; do
  board_slot "$here/sample/board" "ScannerPages=$paper"
  mkdir -p "$work/$mode"
  out=$(timeout 240 "$tool" --source "Zivra Torrent TWAIN Data Src" --$mode "$work/$mode" 2>&1) ||
    fail "a $mode scan exits with $?"
  has "^page 1: 2550x3300, 300x300 dpi, .*document 1 page 1 frame 1, $mode, "
  has "^page 8: 2550x3300, 300x300 dpi, .*document 1 page 8 frame 8, $mode, "
  has "^pages 8, "
  same_pages "$work/$mode" "$paper"
done

board_slot "$here/sample/board" "ScannerPages=$paper"
mkdir -p "$work/three"
out=$(timeout 240 "$tool" --source "Zivra Torrent TWAIN Data Src" --count 3 "$work/three" 2>&1) ||
  fail "--count 3 exits with $?"
has "^pages 3, "
[ "$(ls "$work/three" | wc -l)" = 3 ] || fail "not 3 pages: $(ls "$work/three")"

mkdir -p "$work/file"
out=$(timeout 240 "$tool" --source "Zivra Torrent TWAIN Data Src" --file "$work/file" 2>&1)
[ $? -eq 1 ] || fail "--file is not refused with status 1"
has "condition code 10 \(TWCC_BADVALUE\)"
echo "zvtwain: 8 pages native and in memory equal to the feeder's sides, --count 3, --file refused"
