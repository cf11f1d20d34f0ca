#!/usr/bin/env bash
# Relay_Server's window on a private X server, as a person meets it: a
# client (relay_client) has the server show its window. The window is on
# the screen as it paints itself; the person opens the image-processing
# properties with Ctrl+I and clicks Cancel (the window is as painted
# again), previews a duplex sheet (both
# sides stored in the installation folder) and clicks the stop dialog's
# button during a paced batch, after which the client hears the session's
# end.
#   relay_display_test.sh RELAY_CLIENT
set -euo pipefail
client=$1
bin=$(cd "$(dirname "$client")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/../xvfb_server.sh"
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
# Eleven sheets, each with a back, at one a second: one for the preview,
# ten for the batch.
bash "$here/make_scan_pages.sh" "$work/paper" 11 bitonal 1 >/dev/null 2>&1
board_slot "$here/sample/board" "ScannerPages=$work/paper" "ScannerPace=60"
install_twain "$bin" "$here/sample"
unattended_relay
ini() { sed -n "s/^$1=\(.*\)\r$/\1/p" "$ZIVRA_ROOT/c/WINDOWS/Relay.INI"; }
fail() { echo "FAIL: $*"; cat out.txt; exit 1; }
# The titles of the windows on the screen other than the server's own: a
# box (its title) or a dialog that is still shown.
others() {
  local id name
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [ "$name" = "Zivra Torrent TWAIN Data Source" ] || echo "$name"
  done
}
# Waits up to 5 s for the other windows to go (a dialog closing); a box
# stays until it is answered.
no_others() {
  for _ in $(seq 50); do [ -z "$(others)" ] && return 0; sleep 0.1; done
  return 1
}

start_xvfb 1280x1024x24
export ZIVRA_DISPLAY=x11 RELAY_SERVER_PICTURE=$work/shown.png
"$client" --ui --wait 600 --set ScanDuplex=True --set IOStgFlt=BMP >out.txt 2>&1 &
program=$!
for _ in $(seq 600); do [ -s shown.png ] && break; sleep 0.1; done
[ -s shown.png ] || fail "the server wrote no picture of its window"
window=$(find_window "Zivra Torrent TWAIN Data Source") || fail "no window"
shows "$window" shown.png || fail "the window is not on the screen as painted"
no_others || fail "a box at ShowUI: $(others | tr '\n' ' ')"

# Ctrl+I: the image-processing properties with the tabbed dialog; Cancel
# (1242, 4080; 2052 x 372 twips in the dialog's client area, under a
# 3-pixel frame and a 19-pixel caption), clicked in its middle, closes them.
# The person clicks the caption: the window has the keyboard.
xdotool mousemove --window "$window" 200 10 click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key ctrl+i
dialog=$(find_window "Zivra Image Processing Properties") || fail "Ctrl+I opened nothing"
xdotool mousemove --window "$dialog" 154 306 click 1
for _ in $(seq 50); do xdotool search --onlyvisible --name "^Zivra Image Processing Properties\$" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Zivra Image Processing Properties\$" >/dev/null 2>&1 && fail "Cancel left the dialog"
# The window is active again and nothing of the dialog is left on it.
shows "$window" shown.png || fail "after Cancel the window is not on the screen as painted"

# Preview (Alt+W): the duplex sheet's sides in the installation folder,
# named in Relay.INI; no page is announced.
xdotool mousemove --window "$window" 200 10 click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+w
# The back's name is recorded as its page is handed to the scan control,
# which then stores the page whole under it: the file itself is the sign.
back_stored() { [ -n "$(ini LastBackPageScanned)" ] && [ -s "$ZIVRA_ROOT/c/ZIVRA/LASTBACK.BMP" ]; }
for _ in $(seq 600); do back_stored && break; sleep 0.1; done
front=$(ini LastFrontPageScanned) back=$(ini LastBackPageScanned)
# The storage filter BMP, as the data source sets it, gives the extension.
[ "$front" = 'C:\ZIVRA\LASTFRNT.BMP' ] || fail "front preview file: '$front'"
[ "$back" = 'C:\ZIVRA\LASTBACK.BMP' ] || fail "back preview file: '$back'"
for f in "$front" "$back"; do
  native=$ZIVRA_ROOT/c/ZIVRA/${f#C:\\ZIVRA\\}
  [ -s "$native" ] || fail "no file $f"
done
grep -q "^ScanCompleted" out.txt && fail "a preview announced a page"
# No box follows the preview: the views draw the scanned pages they are
# handed.
sleep 2
no_others || fail "a box after the preview: $(others | tr '\n' ' ')"

# Scan Batch (Alt+B) of the ten paced sheets; the person clicks Stop in
# "Batch Scanning" (its button at 240, 240 twips) once pages come.
xdotool mousemove --window "$window" 200 10 click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+b
stop=$(find_window "Batch Scanning") || fail "no stop dialog"
for _ in $(seq 300); do grep -q "^page 2:" out.txt && break; sleep 0.1; done
grep -q "^page 2:" out.txt || fail "no pages in the batch"
xdotool mousemove --window "$stop" 63 62 click 1
for _ in $(seq 300); do grep -q "^ScanCancelled$" out.txt && break; sleep 0.1; done
no_others || fail "a box during the session: $(others | tr '\n' ' ')"
wait "$program" || fail "relay_client exits with $?"
program=
grep -q "^ScanCancelled$" out.txt || fail "no end of the session"
pages=$(grep -c "^ScanCompleted ZIVRAXXX$" out.txt)
# The click stops the scanner at once: the ten sheets' twenty sides do not
# all come.
grep -q "^Action 13$" out.txt || fail "Stop did not stop the scanner at once: $(grep '^Action' out.txt)"
[ "$pages" -lt 20 ] || fail "Stop did not shorten the batch: $pages of 20 pages"
echo "Relay_Server on the X server: shown as painted, Ctrl+I and Cancel, a duplex preview on disk, the stop dialog during a batch ($pages of 20 pages)"
