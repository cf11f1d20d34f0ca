#!/usr/bin/env bash
# OspreyViewer on a private X server, as an operator meets it: zvosprey
# pages through the enhancement module until a page is not detected (an
# intervention); the hub rescans it and shows the viewer while the
# resolution window (the test program's, held until the test lets it go)
# waits. The screen shows the viewer window as the viewer paints it
# headless; "50 %" from its Zoom menu shows the letter page at half size
# with scroll bars, a right-button drag pans it, a double click fits it to
# the window again.
#   zvosprey_display_test.sh ZVOSPREY REGSVR32 PLUGINS
set -euo pipefail
source "$(dirname "$0")/zvosprey_x_setup.sh" "$@" ZViewLib.ocx OspreyViewer
printf '[autoresolve]\r\nReturnCode=0\r\nSteps=wait:%s/resolved\r\n' "$work" >"$windows/ospreyplugins.ini"

# The status bar's clock may turn to the next minute between two pictures:
# its panel (the right part of the bar) is blacked out in both before they
# are compared.
without_clock() {
  convert "$1" -fill black -draw "rectangle 600,$(($(identify -format %h "$1") - 30)) 9999,9999" "$2"
}
# Whether the window's picture equals the PNG but for the clock, waiting up
# to 5 s for the screen to catch up.
shows_as() {
  without_clock "$2" expected.png
  for _ in $(seq 50); do
    photograph "$1" screen.png
    without_clock screen.png seen.png
    [ "$(compare -metric AE expected.png seen.png null: 2>&1 || true)" = 0 ] && return 0
    sleep 0.1
  done
  echo "the screen differs from $2" >&2
  return 1
}
# Waits up to 5 s for the window's picture to differ from the PNG; writes it
# to the third argument.
changes_from() {
  without_clock "$2" before.png
  for _ in $(seq 50); do
    photograph "$1" "$3"
    without_clock "$3" seen.png
    [ "$(compare -metric AE before.png seen.png null: 2>&1 || true)" != 0 ] && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb 1280x1024x24
# The viewer program, which COM starts, shows its windows there too and
# writes the picture of its window when it is shown.
export ZIVRA_DISPLAY=x11 ZVVIEWER_PICTURE=$work/shown.png
# Page 2 is not detected; the hub's rescan of it gets a 300-dpi letter page.
"$zvosprey" --stop-mode 1 --page 2550,3300,300 ok,-297,ok,ok >out.txt 2>&1 &
program=$!
# The hub starts the viewer program when the source opens and shows it at
# page 2: on a loaded machine that can take a while.
for _ in $(seq 600); do [ -s shown.png ] && break; sleep 0.1; done
[ -s shown.png ] || { echo "the viewer wrote no picture of its window"; cat out.txt; exit 1; }
window=$(find_window "Clearvane Viewer") || { cat out.txt; exit 1; }
shows_as "$window" shown.png

# Zoom > 50 %: the menu is a window of its own under the menu bar.
xdotool mousemove --window "$window" 25 32 click 1
menu=
for _ in $(seq 50); do
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
    [ "$w" != "$window" ] && menu=$w
  done
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || { echo "the Zoom menu did not open"; exit 1; }
xdotool mousemove --window "$menu" 40 29 click 1
# Half size: the page is larger than the view, which shows scroll bars.
changes_from "$window" shown.png half.png || { echo "50 % did not zoom"; exit 1; }

# A right-button drag pans: the page (and the scroll bars' thumbs) move.
xdotool mousemove --window "$window" 600 500 mousedown 3
for step in 1 2 3 4; do xdotool mousemove --window "$window" $((600 - 40 * step)) $((500 - 50 * step)); done
xdotool mouseup 3
changes_from "$window" half.png panned.png || { echo "the drag did not pan"; exit 1; }

# A double click fits the page to the window again: as first shown.
xdotool mousemove --window "$window" 400 400 click --repeat 2 --delay 80 1
shows_as "$window" shown.png

touch resolved
wait "$program" || { echo "zvosprey exits with $?"; cat out.txt; exit 1; }
program=
grep -q "^page 2: trap 0x2FED7 action 16 code 0 status 0$" out.txt || { echo "no intervention"; cat out.txt; exit 1; }
echo "OspreyViewer on the X server: shown at an intervention as painted headless; 50 %, pan and fit by a person"
