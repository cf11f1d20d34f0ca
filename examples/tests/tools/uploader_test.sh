#!/usr/bin/env bash
# SettingsUploader as a person runs it: on a private X server, over a
# simulated board whose scanner keeps its firmware and settings in a folder.
# The operator goes through the wizard, types 200 as the front brightness,
# presses Finish and then Finish on the upload page; zvscanner --firmware
# then reads the scanner's settings store back. Also: --help, a wrong
# argument, and a machine without FlashLoad.zpm (its message, status 1).
#   uploader_test.sh BIN PICTURES
set -euo pipefail
bin=$1
pictures=$2
source "$(dirname "$0")/../xvfb_server.sh"
mkdir -p "$pictures"
example=$(cd "$(dirname "$0")/../../board" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

grep -q '^usage: SettingsUploader' <("$bin/SettingsUploader" --help) || fail "--help"
status=0
"$bin/SettingsUploader" --bogus 2>usage.txt || status=$?
[ "$status" -eq 2 ] && grep -q 'unknown argument --bogus' usage.txt || fail "a wrong argument exits with $status"

# The board, its files and the scanner's folder, as FlashLoad's test lays them out.
dir=$ZIVRA_ROOT/c/ACB/BIN
mkdir -p "$dir" "$ZIVRA_ROOT/c/WINDOWS" "$ZIVRA_ROOT/c/ZPM"
"$bin/coffwrite" os "$dir/ACBOS.OUT" 0x0305 >/dev/null
for object in TIMER.O CLOCK.O SCSI.O BPLOG.O; do "$bin/coffwrite" primitive "$dir/$object" 017A >/dev/null; done
cp "$example/bpdriver.dat" "$dir/bpdriver.dat"
printf '[CVNFlashWizard]\r\nFormat=1\r\n[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099D\r\nBootcode=boot.img\r\nFirmware=fw.img\r\n' \
  >"$dir/FLASH.INI"
printf '[Slot1]\nVector=59\nPromKind=0\nOs=1\nPrimitives=1\nInfoFlags=0x1000\nScsiTarget=2\nScannerFirmware=%s\n' \
  "$ZIVRA_ROOT/scanner" >"$ZIVRA_ROOT/c/WINDOWS/kernel.ini"

# No FlashLoad.zpm in the module folder: the message, and the end.
printf '[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\nZPMPath=C:\\ZPM\r\n' >"$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
status=0
"$bin/SettingsUploader" 2>nomodule.txt || status=$?
[ "$status" -eq 1 ] && grep -q 'Unable to load FlashLoad.zpm' nomodule.txt || fail "without the module: status $status"
ln -s "$bin/FlashLoad.zpm" "$ZIVRA_ROOT/c/ZPM/FlashLoad.zpm"

start_xvfb
"$bin/SettingsUploader" --display >run.txt 2>&1 &
program=$!

# Window points: the client area starts 3 pixels in and 22 down (frame and
# caption); the controls stand where the wizard places them.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

intro=$(find_window "Fujitsu 4099 Settings Options")
sleep 1
photograph "$intro" "$pictures/uploader_intro_on_x.png"
click "$intro" 197 222                      # Next >, the wizard option chosen
page=$(find_window "Basic Settings \\(pg 1 of 2\\)")
sleep 0.5
click "$page" 256 52                        # the front brightness box
xdotool key End BackSpace BackSpace BackSpace
xdotool type --delay 50 200
sleep 0.5
photograph "$page" "$pictures/uploader_page1_on_x.png"
click "$page" 499 443                       # Next >
page2=$(find_window "Basic Settings \\(pg 2 of 2\\)")
sleep 0.5
click "$page2" 499 443                      # Finish
loader=$(find_window "Uploading file..... - Complete.")
sleep 0.5
photograph "$loader" "$pictures/uploader_complete_on_x.png"
click "$loader" 273 239                     # Finish
wait "$program" || fail "the wizard exits with $?"
program=

out=$("$bin/zvscanner" --firmware "$ZIVRA_ROOT/scanner" 2>&1) || fail "zvscanner --firmware: $out"
grep -qF '  settings: 72 records in 524 bytes' <<<"$out" || fail "the store: $out"
grep -qF '    section 1 key 70 width 2 value 0xC8' <<<"$out" || fail "the typed brightness did not reach the scanner: $out"
grep -qF '    section 1 key 71 width 2 value 0x80' <<<"$out" || fail "the back brightness: $out"
[ -f "$ZIVRA_ROOT/c/ZPM/fuj_409x.ini" ] && [ -f "$ZIVRA_ROOT/c/ZPM/fuj409xini.bin" ] || fail "the wizard's files"
echo "SettingsUploader: the typed settings reached the simulated scanner"
