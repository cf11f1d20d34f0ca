#!/usr/bin/env bash
# OspreyTabDlg on a private X server, as a person runs it: "\test" shows the
# dialog as it draws itself headless, and Escape (Ignore) ends it; a second
# "\test" takes a person's drag across the picker and, on the Skew page, of
# the red bar, and shows each page as the same drags leave it headless; then
# zvosprey pages through Interactive traps with the real OspreyTabDlg
# registered: a person's drag previews in the viewer, and the operator's
# decisions print their codes and keep (Apply Batch) or drop (Apply Page)
# the drag for the next page. Inside the viewer the dialog has no X window
# of its own: it is found at its place in the viewer's window.
#   tabdlg_display_test.sh OSPREYTABDLG TABDLG_TESTS ZVOSPREY REGSVR32 OSPREYPLUGINS
set -euo pipefail
tabdlg=$1
tests=$2
zvosprey=$3
regsvr32=$4
plugins=$5
bin=$(dirname "$tabdlg")
source "$(dirname "$0")/../../../examples/tests/xvfb_server.sh"

# The picture the dialog draws headless, and the pictures after the drags
# with the drags' points.
ZV_TABDLG_PICTURE=$PWD/headless.png "$tests" --gtest_filter='TabDlgTest.TheTryOutDialogsPicture' >/dev/null
[ -s headless.png ]
mkdir drags
ZV_TABDLG_DRAGS=$PWD/drags "$tests" --gtest_filter='TabDlgTest.TheTryOutDialogAfterDrags' >/dev/null
[ -s drags/skew.png ]
# Where a showing floats the dialog in the viewer's window.
ZV_TABDLG_PLACE=$PWD/place.txt "$tests" --gtest_filter='TabDlgTest.AShowingFloatsTheDialogInsideTheMaximisedViewer' \
  >/dev/null
read -r _ dx dy dw dh <place.txt

"$regsvr32" /s "$bin/OspreyHub.dll"
"$regsvr32" /s "$bin/OspreyTraps.dll"
"$regsvr32" /s "$bin/ZViewLib.ocx"
# regsvr32 unloads the form layer these two controls bring in, and with it
# the pointers to what the layer keeps for the process: the leak checker
# would count that as lost. The programs below link the layer and keep it.
for control in ZTextNum.ocx PairPicker.ocx; do
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 "$regsvr32" /s "$bin/$control"
done
"$plugins" -RegServer
"$bin/OspreyViewer" -RegServer
"$tabdlg" -RegServer

start_xvfb
export ZIVRA_DISPLAY=x11
"$tabdlg" '\test' &
program=$!
window=$(find_window "Clearvane Interactive Properties")
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Clearvane Interactive Properties$' >/dev/null 2>&1 && break
  sleep 0.1
done
shows "$window" headless.png
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$program"
program=

"$tabdlg" '\test' &
program=$!
window=$(find_window "Clearvane Interactive Properties")
shows "$window" headless.png
read -r _ px1 py1 px2 py2 < <(grep '^picker ' drags/drags.txt)
read -r _ sx sy < <(grep '^skew ' drags/drags.txt)
read -r _ rx1 ry1 rx2 ry2 < <(grep '^rotor ' drags/drags.txt)
read -r _ cx cy < <(grep '^clarity ' drags/drags.txt)
drag "$window" "$px1" "$py1" "$px2" "$py2"
press "$window" "$sx" "$sy"
drag "$window" "$rx1" "$ry1" "$rx2" "$ry2"
shows "$window" drags/skew.png || { echo "the Skew page after the drag differs"; exit 1; }
press "$window" "$cx" "$cy"
shows "$window" drags/clarity.png || { echo "the Clarity page after the drag differs"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$program"
program=

# zvosprey pages through three Contrast Out of Range pages (Interactive) with
# the real program: the hub shows the dialog inside the viewer. Each showing
# previews on the board's next answers, so ample "ok" pages follow each
# error page. First showing: a drag across the picker, and the viewer shows
# the hub's rescanned page (OnUpdate); "Apply &Batch" (Alt+B) keeps the
# change. Second showing: it opens with the dragged values; another drag and
# "Apply Pag&e" (Alt+E). Third showing: it opens with the batch's values
# again, not the page's; "&Ignore" (Alt+I).
oks=$(printf 'ok,%.0s' $(seq 25))
# Paper out returns: the run ends there.
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
printf '[Actions]\r\nTrap-OutOfPaper=2\r\n' >"$ZIVRA_ROOT/c/WINDOWS/Default traps.cts"
"$zvosprey" --settings --stop-mode 1 "ok,-600,${oks}-600,${oks}-600,${oks}ok" >out.txt 2>&1 &
program=$!

# The showing's viewer on the screen (the dialog is drawn inside it).
showing() {
  local found=
  for _ in $(seq 300); do
    found=$(xdotool search --onlyvisible --name '^Clearvane Viewer$' 2>/dev/null | head -n 1) && [ -n "$found" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$found" ] || { echo "no showing" >&2; cat out.txt >&2; return 1; }
  echo "$found"
}
# The showing ended with CODE: its page's line is out.
decided() {
  for _ in $(seq 300); do
    [ "$(grep -c " code $1 status 0$" out.txt)" -ge "${2:-1}" ] && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  echo "no page decided with code $1" >&2
  cat out.txt >&2
  return 1
}
press_keys() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}
# The viewer's page left of the dialog, without the status bar's clock.
page_picture() {
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >screen.png
  convert screen.png -crop 600x600+0+40 +repage "$1"
}

viewer=$(showing)
# The showing waits for the operator.
sleep 1
kill -0 "$program"
page_picture before.png
drag "$viewer" $((dx + px1)) $((dy + py1)) $((dx + px2)) $((dy + py2))
changed=
for _ in $(seq 50); do
  page_picture after.png
  [ "$(compare -metric AE before.png after.png null: 2>&1 || true)" != 0 ] && { changed=1; break; }
  sleep 0.1
done
[ -n "$changed" ] || { echo "the viewer did not follow the drag"; exit 1; }
# The dialog, which took the drag, is a child of the viewer: no X window of
# its own is left on the screen, shown or not.
xwininfo -root -children >windows.txt
if grep -q '"Clearvane Interactive Properties"' windows.txt; then
  echo "the dialog keeps an X window of its own inside the viewer"
  cat windows.txt
  exit 1
fi
# The view's repaint leaves the dialog over it whole: where the dialog is,
# the screen is not the page's white.
eval "$(xdotool getwindowgeometry --shell "$viewer")"
convert screen.png -crop "${dw}x${dh}+$((X + dx))+$((Y + dy))" +repage dialog.png
[ "$(convert dialog.png -format %k info:)" -gt 3 ] || { echo "the view painted over the dialog"; exit 1; }
press_keys "$viewer" alt+b
decided 2

viewer=$(showing)
sleep 1
drag "$viewer" $((dx + px2)) $((dy + py2)) $((dx + px1)) $((dy + py1))
press_keys "$viewer" alt+e
decided 0

viewer=$(showing)
sleep 1
press_keys "$viewer" alt+i
wait "$program"
program=
# One line a showing, in order: what it opened with, and the code it ended with.
mapfile -t opened < <(sed -n 's/^page [0-9]* shown with //p' out.txt)
mapfile -t codes < <(grep -o ' code [0-9]' out.txt)
[ "${#opened[@]}" -eq 3 ] && [ "${codes[*]}" = " code 2  code 0  code 1" ] || { cat out.txt; exit 1; }
[ "${opened[1]}" != "${opened[0]}" ] || { echo "Apply Batch did not keep the drag"; cat out.txt; exit 1; }
[ "${opened[2]}" = "${opened[1]}" ] || { echo "Apply Page kept the drag"; cat out.txt; exit 1; }
grep -q '^page 2: trap 0x2FDA8 action 4 code 2 status 0$' out.txt || { cat out.txt; exit 1; }
grep -q ' status -37$' out.txt || { echo "the run did not end at paper out"; cat out.txt; exit 1; }
echo "OspreyTabDlg on the X server: \\test as headless, also after a person's drags on the picker and the rotor; zvosprey's Interactive pages: the viewer follows a drag, Apply Batch prints code 2 and keeps the drag for the next page, Apply Page prints 0 and does not"
