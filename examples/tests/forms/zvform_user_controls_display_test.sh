#!/usr/bin/env bash
# The pair picker and the numeric text box in zvform --display on a private
# X server, as a person uses them: the screen shows the form as zvform
# paints it headless; a drag across the plot moves the crosshair and the
# script prints the picker's press, a drag step per move and the release;
# "1000" typed into a box that takes 0 to 100 leaves "100", and the host
# hears every key, the refused one too.
#   zvform_user_controls_display_test.sh ZVFORM REGSVR32 PAIRPICKER TEXTNUM
set -euo pipefail
zvform=$1 regsvr32=$2 pairpicker=$3 textnum=$4
source "$(dirname "$0")/../xvfb_server.sh"
"$regsvr32" "$pairpicker" >/dev/null
"$regsvr32" "$textnum" >/dev/null

cat >controls.zvs <<'SCRIPT'
create Picker PairPickerProj.PairPicker 10 10 235 202
create Percent ZTextBoxNum.ZTextBoxNumerical 260 10 80 24
mode run
set Percent.LowerLimit "0"
set Percent.UpperLimit "100"
set Percent.DecimalPlaces "0"
set Percent.Text ""
picture form.png
save ready.zvf
pump 30000 Picker.MouseUpLeftButton
save dragged.zvf
pump 30000 Percent.KeyUp
pump 30000 Percent.KeyUp
pump 30000 Percent.KeyUp
pump 30000 Percent.KeyUp
get Percent.Text
get Picker.X
SCRIPT
start_xvfb
"$zvform" --display controls.zvs >out.txt 2>err.txt &
program=$!
for _ in $(seq 150); do [ -e ready.zvf ] && break; sleep 0.1; done
[ -e ready.zvf ] || { echo "zvform did not run its script"; cat err.txt out.txt; exit 1; }
window=$(find_window zvform)
shows "$window" form.png

# A drag across the plot from its middle up and to the right (the plot
# starts 40 pixels into the picker, which sits at 10, 10).
xdotool mousemove --window "$window" 150 100 mousedown 1
for step in 1 2 3 4; do xdotool mousemove --window "$window" $((150 + 15 * step)) $((100 - 10 * step)); done
xdotool mouseup 1
for _ in $(seq 100); do [ -e dragged.zvf ] && break; sleep 0.1; done
[ -e dragged.zvf ] || { echo "the drag did not end at a release"; cat out.txt; exit 1; }
photograph "$window" dragged.png
[ "$(compare -metric AE form.png dragged.png null: 2>&1 || true)" != 0 ] || { echo "the crosshair did not move"; exit 1; }

# Into the numeric box, as typed.
xdotool mousemove --window "$window" 300 22 click 1
xdotool type --delay 60 1000
wait "$program" || { echo "zvform exits with $?"; cat err.txt out.txt; exit 1; }
program=

events=$(grep '^event Picker\.' out.txt)
[ "$(head -n 1 <<<"$events")" = "event Picker.MouseDownLeftButton(3)" ] || { echo "$events"; exit 1; }
[ "$(tail -n 1 <<<"$events")" = "event Picker.MouseUpLeftButton(3)" ] || { echo "$events"; exit 1; }
[ "$(grep -c '^event Picker.XAndOrYDragged(3)$' <<<"$events")" -ge 4 ] || { echo "$events"; exit 1; }
[ "$(grep -vc 'XAndOrYDragged(3)$' <<<"$events")" = 2 ] || { echo "$events"; exit 1; }
grep -qx 'Percent.Text = "100"' out.txt || { echo "typing 1000 did not leave 100"; cat out.txt; exit 1; }
grep -q '^Picker.X = \(7[0-9]\|8[0-9]\|9[0-9]\|100\)$' out.txt || { echo "the drag did not move X"; cat out.txt; exit 1; }
[ "$(grep -c '^event Percent.KeyPress(4[89])$' out.txt)" = 4 ] || { echo "the host did not hear every key"; cat out.txt; exit 1; }
echo "zvform --display: the pair picker dragged and the numeric box typed into as a person does"
