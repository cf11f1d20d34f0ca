#!/usr/bin/env bash
# zvisis --dialog on a private X server, as a person runs it over the
# simulated board: the source selection (Tab to the list, Up to the other
# source, Alt+O), then the scanner settings (Alt+M to the mode list, Down to
# gray, Enter) and the gray page scanned with them; both cancelled with
# Escape: the source kept and nothing scanned; and a source whose board does
# not answer: the notice that the scanner cannot be used, OK, nothing
# scanned. The pictures of the three dialogs go to PICTURES.
#   zvisis_display_test.sh ZVISIS SAMPLE PICTURES
set -euo pipefail
zvisis=$1
sample=$2
pictures=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/xvfb_server.sh"
mkdir -p "$pictures"
. "$here/simulated_board.sh"
simulated_board "$(dirname "$zvisis")" "$sample"
# Two sources of the board module on the first engine, one on an engine the
# machine does not have.
ini=$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20\nBroken=mod2|TRN31032.ZPM|engine9;Corvid;CV-20;|Corvid|CV-20/' "$ini"
printf '[mod2]\r\nType=Source-Scan\r\nImageSource=TRN31032.ZPM\r\n' >>"$ini"
bash "$here/make_scan_pages.sh" "$work/paper" 1 gray 0 >/dev/null 2>&1

fail() { echo "FAIL: $*" >&2; [ -f run.txt ] && cat run.txt >&2; exit 1; }
# The driver's "Default Source" as the registry keeps it.
default_source() {
  local hex
  hex=$(sed -n '/ZvrScan.Pxw$/,/^K /s/^V Default%20Source 1 \([0-9A-F]*\)00$/\1/p' \
    "$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_LOCAL_MACHINE.reg")
  echo "$hex" | xxd -r -p
}
keys() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  shift
  for key in "$@"; do xdotool key "$key"; sleep 0.3; done
}
# The program's exit status into $status.
finish() {
  status=0
  wait "$program" || status=$?
  program=
}

start_xvfb
export ZIVRA_DISPLAY=x11

# Module is chosen; the person takes Isis instead and gray in the settings.
board_slot "$sample" "ScannerPages=$work/paper"
"$zvisis" --source Module --dialog --compression 1 "$work/gray" >run.txt 2>&1 &
program=$!
source_window=$(find_window "Select Source")
sleep 0.5
photograph "$source_window" "$pictures/select_source_on_x.png"
keys "$source_window" Tab Tab Up alt+o
settings=$(find_window "Scanner Settings")
sleep 0.5
photograph "$settings" "$pictures/scanner_settings_on_x.png"
keys "$settings" alt+m Down Return
finish
[ "$status" = 0 ] || fail "zvisis with its dialogs answered"
grep -qF "settings: scan type 2, 300 dpi, 8 bit(s) x 1, compression 1" run.txt || fail "gray was not chosen"
grep -qF "summary: pages=1" run.txt || fail "no page"
pamtopnm <"$work/paper/sheet-001.pgm" >want.pnm
cmp -s "$work/gray/page-001.pgm" want.pnm || fail "the gray page differs from the sheet"
[ "$(default_source)" = Isis ] || fail "\"Default Source\" is $(default_source)"

# Both cancelled: the source stays, nothing is scanned.
board_slot "$sample" "ScannerPages=$work/paper"
"$zvisis" --dialog "$work/none" >run.txt 2>&1 &
program=$!
source_window=$(find_window "Select Source")
keys "$source_window" Tab Tab Up Escape
settings=$(find_window "Scanner Settings")
keys "$settings" alt+m Down Escape
finish
[ "$status" = 1 ] || fail "cancelled settings scan"
grep -qF "the scanner settings: ZvrScan:User canceled operation. (-4526)" run.txt || fail "the cancel is not told"
[ -z "$(ls "$work/none")" ] || fail "pages after Cancel"
[ "$(default_source)" = Isis ] || fail "Cancel changed \"Default Source\" to $(default_source)"

# A board that does not answer: the notice, under its caption of 80 characters.
"$zvisis" --source Broken --dialog "$work/broken" >run.txt 2>&1 &
program=$!
source_window=$(find_window "Select Source")
keys "$source_window" Escape
notice=$(find_window "$(printf '%-80s' 'Clearvane Scanner')")
sleep 0.5
photograph "$notice" "$pictures/scanner_notice_on_x.png"
keys "$notice" Return
finish
[ "$status" = 1 ] || fail "a scan on a board that does not answer"
grep -qF "the scanner settings: ZvrScan:Scanner is not ready, try again. (-4400)" run.txt || fail "the notice's result"
[ -z "$(ls "$work/broken")" ] || fail "pages from a board that does not answer"
echo "zvisis --dialog on the X server: a source and gray chosen and scanned, both dialogs cancelled, the notice"
