#!/usr/bin/env bash
# The two roads an outside application takes to the scanner, on a simulated
# board of their own under ZIVRA_ROOT (the board sample, installed as the
# set-up leaves it): a TWAIN application (zvtwain, native transfers) through
# the Zivra source and its scanning server Relay_Server, and an ISIS host
# (zvisis) through the driver ZvrScan, each scanning the same few letter
# sheets one-sided at 300 dpi. Every page each road saves must equal its
# sheet's front pixel for pixel.
# Usage: scan_outside_roads.sh BIN_FOLDER SHEETS_FOLDER TWAIN_OUT ISIS_OUT
#   SHEETS_FOLDER holds sheet-NNN.pbm fronts (make_scan_pages.sh); the
#   roads' pages land in TWAIN_OUT and ISIS_OUT as page-NNN files.
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
sheets=${2:?sheets folder}
twain_out=${3:?TWAIN output folder}
isis_out=${4:?ISIS output folder}
here=$(cd "$(dirname "$0")" && pwd)
export ZIVRA_ROOT=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-roads-XXXXXX)}
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
paper=$ZIVRA_ROOT/paper
rm -rf "$paper" "$twain_out" "$isis_out"
mkdir -p "$paper" "$twain_out" "$isis_out"
# Fronts only: both roads scan one-sided.
cp "$sheets"/sheet-[0-9][0-9][0-9].pbm "$paper/"
count=$(ls "$paper" | wc -l)
board_slot "$here/sample/board" "ScannerPages=$paper"
bad=0

# The saved pages of FOLDER (page-NNN.EXT, in order) equal the fronts.
same_as_sheets() {
  local road=$1 folder=$2 n=0 sheet page
  for sheet in "$paper"/sheet-*.pbm; do
    n=$((n + 1))
    local saved=("$folder"/page-"$(printf '%03d' $n)".*)
    page=${saved[0]}
    if [ ! -e "$page" ]; then
      echo "check: $road: no page $n in $folder"
      return 1
    fi
    case "$page" in
      *.tif) tifftopnm "$page" 2>/dev/null ;;
      *) pamtopnm <"$page" 2>/dev/null ;;
    esac >"$ZIVRA_ROOT/got.pnm"
    if ! cmp -s "$ZIVRA_ROOT/got.pnm" <(pamtopnm <"$sheet"); then
      echo "check: $road: $page differs from $sheet"
      return 1
    fi
  done
  if [ "$(ls "$folder" | wc -l)" != "$n" ]; then
    echo "check: $road: not $n pages in $folder"
    return 1
  fi
  echo "check: $road: the $n pages equal their sheets pixel for pixel"
}

# TWAIN: the source, its server and the server's controls installed; scans
# without the server's window go on without asking the person.
install_twain "$bin" "$here/sample" || exit 1
unattended_relay
echo "roads: $count sheets through the TWAIN source into $twain_out"
"$bin/zvtwain" --source "Zivra Torrent TWAIN Data Src" --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300 \
  --native "$twain_out" >"$ZIVRA_ROOT/twain.log" 2>&1 || { echo "check: zvtwain exits with $?"; cat "$ZIVRA_ROOT/twain.log"; bad=1; }
same_as_sheets TWAIN "$twain_out" || bad=1

# ISIS: the driver over the board module, one-sided (scan type 2), G4.
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[default]\r\nPARM_SCANTYPE=2\r\nPARM_SCANAHEAD=0\r\n' >"$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
echo "roads: $count sheets through the ISIS driver into $isis_out"
"$bin/zvisis" --source Isis --dpi 300 --mode bw --compression 4 "$isis_out" >"$ZIVRA_ROOT/isis.log" 2>&1 ||
  { echo "check: zvisis exits with $?"; cat "$ZIVRA_ROOT/isis.log"; bad=1; }
same_as_sheets ISIS "$isis_out" || bad=1
exit "$bad"
