#!/bin/bash
# zvtwain against zivra.ds on the simulated board, as a person runs it: the
# source opens (Relay_Server started by COM in its own process, the
# scanner reserved, its presets loaded), the 21 capabilities' gets are
# printed as the golden text holds them, settings are answered one by one,
# and each close ends the server program.
# Usage: zvtwain_caps_test.sh BIN_FOLDER
set -u
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
. "$here/tests/twain_install.sh"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
source_name="Zivra Torrent TWAIN Data Src"

fail() { echo "FAIL: $*"; echo "$out"; cat "$work/err"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }

# The Relay_Server processes of this root.
servers() {
  local count=0 pid
  for pid in $(pgrep -x Relay_Server); do
    grep -qxF "ZIVRA_ROOT=$ZIVRA_ROOT" <(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null) && count=$((count + 1))
  done
  echo "$count"
}
# Waits up to 10 s for the server program to end.
server_ended() {
  local i
  for i in $(seq 50); do [ "$(servers)" = 0 ] && return 0; sleep 0.2; done
  return 1
}

# The first open makes the scanner's presets file (the scan control takes
# its image-processing control by reference there) and opens like any other.
out=$("$bin/zvtwain" --source "$source_name" --identity 2>"$work/err") || fail "the first open exits with $?"
[ -s "$work/err" ] && fail "the first open shows a box or an error"
server_ended || fail "the server program still runs after the first open"

out=$("$bin/zvtwain" --source "$source_name" --caps 2>"$work/err") || fail "--caps exits with $?"
diff -u "$here/tests/twain/zvtwain_caps.golden" - <<<"$out" || fail "the capabilities differ from the golden text"
server_ended || fail "the server program still runs after the close"
[ -s "$ZIVRA_ROOT/c/ZIVRA/Bin/Presets/CV-20 De.INI" ] || fail "the scanner's presets file was not loaded"

# The server's own report of a refused triplet (the enumeration of
# resolutions) is a dialog that waits for a person: switched off.
sed -i 's/^BadTriplets=True/BadTriplets=False/' "$ZIVRA_ROOT/c/WINDOWS/Relay.INI"
out=$("$bin/zvtwain" --source "$source_name" --set ICAP_XRESOLUTION=300 --set ICAP_UNITS=1 --set ICAP_XFERMECH=2 \
  --set CAP_XFERCOUNT=3 --set ICAP_PIXELFLAVOR=1 --set ICAP_SUPPORTEDSIZES=3 --set ICAP_BRIGHTNESS=-250 \
  --set ICAP_XRESOLUTION=enum:200,300 --set ICAP_XRESOLUTION=50 --set ICAP_BRIGHTNESS=20 \
  --set CAP_XFERCOUNT=40000 --set ICAP_UNITS=7 \
  --set ICAP_SUPPORTEDSIZES=8 --set CAP_DEVICEONLINE=1 --caps 2>"$work/err") || fail "--set exits with $?"
for setting in ICAP_XRESOLUTION=300 ICAP_UNITS=1 ICAP_XFERMECH=2 CAP_XFERCOUNT=3 ICAP_PIXELFLAVOR=1 \
  ICAP_SUPPORTEDSIZES=3 ICAP_XRESOLUTION=enum:200,300 ICAP_BRIGHTNESS=20; do
  has "^$setting: set$"
done
# The scanner has no steps of brightness: only a value near 0 is taken. 50
# dots a centimetre (127 dpi) lies between the resolution windows.
has "^ICAP_BRIGHTNESS=-250: refused: condition code 1 \(TWCC_BUMMER\)$"
has "^ICAP_XRESOLUTION=50: refused: condition code 10 \(TWCC_BADVALUE\)$"
has "^CAP_XFERCOUNT=40000: refused: condition code 10 \(TWCC_BADVALUE\)$"
has "^ICAP_UNITS=7: refused: condition code 10 \(TWCC_BADVALUE\)$"
has "^ICAP_SUPPORTEDSIZES=8: refused: condition code 10 \(TWCC_BADVALUE\)$"
has "^CAP_DEVICEONLINE=1: refused: condition code 13 \(TWCC_CAPUNSUPPORTED\)$"
# What the gets answer after the settings: 300 dpi in centimetres, memory
# transfers, 3 pages, vanilla.
has "^  MSG_GETCURRENT: TW_ONEVALUE TWTY_FIX32 118.1102 \(6 bytes\)$"
has "^  MSG_GET: +TW_ENUMERATION TWTY_UINT16 \[0, 2\] current 1 default 0 \(19 bytes\)$"
has "^  MSG_GET: +TW_ONEVALUE TWTY_INT16 3 \(6 bytes\)$"
has "^  MSG_GETCURRENT: TW_ONEVALUE TWTY_UINT16 1 \(6 bytes\)$"
# The letter page measured at 300 dpi, in centimetres.
grep -qE "MSG_GET: +TW_ONEVALUE TWTY_FIX32 21.5900" <(grep -A1 '^ICAP_PHYSICALWIDTH' <<<"$out") || fail "the page width in cm"
server_ended || fail "the server program still runs after the close"

# What the server left in its settings is taken as the defaults of the next
# open: 300 dpi in centimetres.
out=$("$bin/zvtwain" --source "$source_name" --caps 2>"$work/err") || fail "the third open exits with $?"
grep -qE "MSG_GETDEFAULT: TW_ONEVALUE TWTY_FIX32 (118.1102|200.0000)" <(grep -A3 '^ICAP_XRESOLUTION' <<<"$out") ||
  fail "the resolution's default"

# In pixels the size is the page's at the scanner's resolution: a letter
# sheet at 200 dpi.
out=$("$bin/zvtwain" --source "$source_name" --set ICAP_UNITS=0 --set ICAP_XRESOLUTION=200 --set ICAP_UNITS=5 --caps 2>"$work/err") ||
  fail "the open in pixels exits with $?"
grep -qE "MSG_GET: +TW_ONEVALUE TWTY_FIX32 1700.0000" <(grep -A1 '^ICAP_PHYSICALWIDTH' <<<"$out") || fail "the width in pixels"
grep -qE "MSG_GET: +TW_ONEVALUE TWTY_FIX32 2200.0000" <(grep -A1 '^ICAP_PHYSICALHEIGHT' <<<"$out") || fail "the height in pixels"

out=$("$bin/zvtwain" --source "$source_name" --set ICAP_UNITS 2>&1); [ $? -eq 2 ] || fail "a setting without a value"
has "not a capability setting"
out=$("$bin/zvtwain" --source "$source_name" --set ICAP_XRESOLUTION=abc 2>&1); [ $? -eq 2 ] || fail "a bad value"
has "not a value of ICAP_XRESOLUTION"
echo "zvtwain: capabilities printed as the golden text holds them, settings answered, the server ended each time"
