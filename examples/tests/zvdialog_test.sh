#!/bin/bash
# zvdialog as a person runs it on the simulated board of the sample: the
# deskew page and the Reset dialog with their pictures, OK and Cancel, a
# number the library has no dialog for, a module's own dialog, the board
# module's Select Scanner, every number the library shows, the deskew page
# clicked on an X display, and the usage.
set -u
tool=$1
sample=$2
bin=$(dirname "$tool")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
. "$(dirname "$0")/../simulated_board.sh"
simulated_board "$bin" "$sample"
# The scanning API's own board road: its source as the default.
sed -i 's/^DefaultSource32=.*/DefaultSource32=Desk\r/' "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
board_slot "$sample"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qF -- "$1" <<<"$out" || fail "the output lacks: $1"; }
lacks() { grep -qF -- "$1" <<<"$out" && fail "the output has: $1"; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$1 is no PNG"; }

out=$("$tool" --load "$sample/START.SCR" --png "$root/deskew.png" 8 2>&1) || fail "dialog 8 exits with $?"
has "dialog: Deskew Properties"
has "result: -52 User cancelled operation"
lacks "changed:"
is_png "$root/deskew.png"

out=$("$tool" --load "$sample/START.SCR" --ok --units 2 8 2>&1) || fail "dialog 8 with OK exits with $?"
has "result: 0 OK"
is_png dialog-8.png && rm -f dialog-8.png

# The Reset dialog loads the board with the script and waits for OK.
out=$("$tool" --load "$sample/START.SCR" --ok --png "$root/reset.png" 12 2>&1) || fail "dialog 12 exits with $?"
has "dialog: Reset"
has "result: 0 OK"
is_png "$root/reset.png"

# A dialog that fails is a failure of the program: status 1 and why.
out=$("$tool" 31 2>&1)
[ $? -eq 1 ] || fail "dialog 31 fails and exits with other than 1"
has "dialog: (none shown)"
has "result: -32250"
has "zvdialog: dialog 31 failed: "

if [ -e "$bin/TESTDLG.ZPM" ]; then
  out=$("$tool" --png "$root/module.png" --module TESTDLG.ZPM 2>&1) || fail "a module's dialog exits with $?"
  has "dialog: TESTDLG Settings"
  has "result: -52"
  is_png "$root/module.png"
fi

# The board module's own Select Scanner, from the module's resources.
out=$("$tool" --load "$sample/START.SCR" --png "$root/trn.png" --selection 0 --module TRN31032.ZPM 2>&1) ||
  fail "the board module's dialog exits with $?"
has "dialog: Select Scanner"
has "result: -52"
is_png "$root/trn.png"

# Every number the library shows opens and closes again.
out=$("$tool" --load "$sample/START.SCR" --list 2>/dev/null) || fail "--list exits with $?"
has "8 Deskew Properties"
has "12 Reset"
for number in $(awk '{print $1}' <<<"$out"); do
  one=$("$tool" --load "$sample/START.SCR" --png "$root/list-$number.png" "$number" 2>&1) || fail "dialog $number: $one"
  grep -q "^result: " <<<"$one" || fail "dialog $number prints no result: $one"
  is_png "$root/list-$number.png"
done

# The source, scheduler, storage and display dialogs, and the printer
# setup on the default printer of the spooler, which nobody answers here.
printf '[Desk Laser]\r\nDriver=DESKDRV\r\nPort=LPT1:\r\n' >"$ZIVRA_ROOT/c/WINDOWS/spooler.ini"
printf '[windows]\r\ndevice=Desk Laser,DESKDRV,LPT1:\r\n[PrinterPorts]\r\nDesk Laser=DESKDRV,LPT1:\r\n' \
  >"$ZIVRA_ROOT/c/WINDOWS/win.ini"
while IFS='|' read -r number caption; do
  out=$("$tool" --load "$sample/START.SCR" --png "$root/own-$number.png" "$number" 2>&1) || fail "dialog $number exits with $?"
  has "dialog: $caption"
  has "result: -52"
  is_png "$root/own-$number.png"
done <<'OWN'
9|Display Properties
11|Storage Properties
29|ZPM Scheduler
33|Select Source
34|Select Disk Source
35|Select Scan Source
38|Advanced Source Properties
OWN
out=$("$tool" 28 2>&1) || fail "dialog 28 exits with $?"
has "printer: Desk Laser"
has "dialog: (none shown)"
has "result: -52"

# Each make's advanced page, on a scanner of that make (the sample's
# database holds them), and dialog 17 turned into it.
scanner_of() {
  board_slot "$sample" "ScannerItems=$3"
  sed -i "s/^ScannerMake=.*/ScannerMake=$1\r/; s/^ScannerModel=.*/ScannerModel=$2\r/" "$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
  sed -i "s/^Desk=scan1|engine1||.*/Desk=scan1|engine1||$1|$2/" "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
}
while read -r number make model items caption; do
  scanner_of "$make" "${model//_/ }" "$items"
  for asked in "$number" 17; do
    out=$("$tool" --load "$sample/START.SCR" --png "$root/make-$asked.png" "$asked" 2>&1) || fail "dialog $asked exits with $?"
    has "dialog: Advanced Properties - ${caption//_/ }"
    has "result: -52"
    is_png "$root/make-$asked.png"
  done
done <<'PAGES'
13 Fujitsu M3096G 129=0/0 Fujitsu_M3096G_Duplex
15 Dunmore DX-40 16=0/0 Dunmore_Imaging_DX-40_Duplex
16 Dunmore DX-40 16=0/0x5 Dunmore_Imaging_DX-40_Duplex_ACE
36 Kodak IL_Scanner_900 172=1;173=1;174=1;365=1;369=1;370=1;373=1 Kodak_Imagelink_900
40 Panasonic KV-S2055 369=1;379=1 Panasonic_KV-S2055_Duplex
PAGES
scanner_of Corvid CV-20 ""

# On an X display a person clicks: under a private Xvfb, "&Enable" of the
# deskew page, then OK. The points are those of the check box's text and of
# OK in the page's picture, which the X window shows pixel for pixel.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$root/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
  [ -s "$root/display" ] || { kill "$xvfb"; fail "Xvfb did not start"; }
  export DISPLAY=:$(head -1 "$root/display")
  "$tool" --display --load "$sample/START.SCR" 8 >"$root/display.out" 2>&1 &
  dialog=$!
  window=$(timeout 30 xdotool search --sync --name "Deskew Properties" | head -1)
  [ -n "$window" ] || { kill "$dialog" "$xvfb"; fail "no deskew page on the display"; }
  xdotool mousemove --window "$window" 50 52 click 1
  sleep 0.3
  xdotool mousemove --window "$window" 95 192 click 1
  timeout 30 tail --pid="$dialog" -f /dev/null
  wait "$dialog"
  status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  unset DISPLAY
  out=$(cat "$root/display.out")
  [ $status -eq 0 ] || fail "zvdialog --display exits with $status"
  has "result: 0 OK"
  has "changed: bSkewDetection 0 -> 1"
elif [ -n "${ZV_CI:-}" ]; then
  fail "no Xvfb or xdotool here: the display check cannot run"
else
  echo "zvdialog: no Xvfb or xdotool here, the display check is left out"
fi

out=$("$tool" 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
out=$("$tool" 8 --list 2>&1)
[ $? -eq 2 ] || fail "a number and --list"
out=$("$tool" --display --list 2>&1)
[ $? -eq 2 ] || fail "--display with --list"
echo "zvdialog: all checks passed"
