#!/usr/bin/env bash
# The server's "Bad TWAIN Triplet" notice on a private X server, as a person
# meets it: zvtwain sets ICAP_XRESOLUTION with an enumeration, which zivra.ds
# does not carry out but reports to Relay_Server; the notice shows the
# triplet and the application waits. The person ticks "Don't show me these
# messages anymore" (Relay.INI's BadTriplets becomes "False" at once) and
# clicks "Ok"; the setting is then answered as done, the resolution is
# unchanged, and a second enumeration is answered without a notice.
#   zvtwain_bad_triplet_display_test.sh ZVTWAIN
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)
zvtwain=$bin/$(basename "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/xvfb_server.sh"
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
install_twain "$bin" "$here/sample"
relay_ini=$ZIVRA_ROOT/c/WINDOWS/Relay.INI
ini() { sed -n "s/^$1=\(.*\)\r$/\1/p" "$relay_ini"; }
fail() { echo "FAIL: $*" >&2; [ -f run.txt ] && cat run.txt >&2; exit 1; }
source_name="Zivra Torrent TWAIN Data Src"

# The first open makes the scanner's presets and writes BadTriplets=True.
"$zvtwain" --source "$source_name" --identity >run.txt 2>&1 || fail "the first open exits with $?"
[ "$(ini BadTriplets)" = True ] || fail "BadTriplets after the first open: '$(ini BadTriplets)'"

start_xvfb
export ZIVRA_DISPLAY=x11
"$zvtwain" --source "$source_name" --set ICAP_XRESOLUTION=enum:200,300 --set ICAP_YRESOLUTION=enum:75,100 \
  --caps >run.txt 2>&1 &
program=$!
notice=$(find_window "Bad TWAIN Triplet") || fail "no notice"
# The application waits in its MSG_SET while the notice is up.
sleep 1
grep -q "^ICAP_XRESOLUTION=enum:200,300:" run.txt && fail "the setting was answered before the person did"
kill -0 "$program" 2>/dev/null || fail "zvtwain ended while the notice was up"

# The dialog's controls (twips from its client area, under a 3-pixel frame
# and a 19-pixel caption): the check box's square at 720, 3000; "Ok" at
# 1320, 3480, 1932 x 612.
press "$notice" 56 228
for _ in $(seq 50); do [ "$(ini BadTriplets)" = False ] && break; sleep 0.1; done
[ "$(ini BadTriplets)" = False ] || fail "the check box did not switch the notice off: '$(ini BadTriplets)'"
press "$notice" 155 274
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "zvtwain still runs after Ok"
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "zvtwain exits with $status"
xdotool search --onlyvisible --name "^Bad TWAIN Triplet\$" >/dev/null 2>&1 && fail "a notice is still shown"

grep -q "^ICAP_XRESOLUTION=enum:200,300: set$" run.txt || fail "the enumeration was not answered as set"
grep -q "^ICAP_YRESOLUTION=enum:75,100: set$" run.txt || fail "the second enumeration was not answered as set"
# Nothing changed: the scanner's 200 dpi stands.
grep -q "MSG_GETCURRENT: TW_ONEVALUE TWTY_FIX32 200.0000" <(grep -A2 '^ICAP_XRESOLUTION' run.txt) ||
  fail "the resolution changed"
grep -q "MessageBox" run.txt && fail "a box during the session"
echo "Bad TWAIN Triplet: shown while the application waited, switched off by its check box, Ok answered the setting"
