#!/usr/bin/env bash
# FlashWizard as a person runs it: on a private X server, over a simulated
# board whose scanner sits on the serial line and keeps its firmware in a
# folder. The operator goes through a typical update (Next, Detect, Next,
# Finish); FlashLoad.zpm then reads the scanner's new version back over the
# SCSI bus and zvscanner --firmware shows the store. Then a custom update
# with the bootcode, the power-cycle question answered with Continue. Also:
# --help, a wrong argument, and a machine without a description file (its
# box, status 1).
#   flashwizard_test.sh BIN PICTURES
set -euo pipefail
bin=$1
pictures=$2
source "$(dirname "$0")/../xvfb_server.sh"
mkdir -p "$pictures"
example=$(cd "$(dirname "$0")/../../board" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

grep -q '^usage: FlashWizard' <("$bin/FlashWizard" --help) || fail "--help"
status=0
"$bin/FlashWizard" --bogus 2>usage.txt || status=$?
[ "$status" -eq 2 ] && grep -q 'unknown argument --bogus' usage.txt || fail "a wrong argument exits with $status"

# The board, its files and the scanner, on the serial line at odd parity and
# on the SCSI bus at target 2, sharing one folder.
dir=$ZIVRA_ROOT/c/ACB/BIN
mkdir -p "$dir" "$ZIVRA_ROOT/c/WINDOWS"
"$bin/coffwrite" os "$dir/ACBOS.OUT" 0x0305 >/dev/null
for object in TIMER.O CLOCK.O UART.O SCSI.O BPLOG.O; do "$bin/coffwrite" primitive "$dir/$object" 017A >/dev/null; done
cp "$example/bpdriver.dat" "$dir/bpdriver.dat"
printf '[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\n' >"$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[Slot1]\nVector=59\nPromKind=0\nOs=1\nPrimitives=1\nInfoFlags=0x1000\nScsiTarget=2\n' >"$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
printf 'ScannerFirmware=%s\nScannerModelText=M4099D\nScannerFirmwareVersion=1.00\nScannerSerialParity=odd\n' \
  "$ZIVRA_ROOT/scanner" >>"$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
"$bin/mkfwimage" firmware 2.06 2516 "$dir/fw.img" >/dev/null || fail "mkfwimage"
"$bin/mkfwimage" bootcode B1.10 1000 "$dir/boot.img" >/dev/null || fail "mkfwimage bootcode"

# The loader control, registered as an installer does (what the board's
# access library sets up as it loads is unreachable once regsvr32 has let
# the control go: no leak of a running program); the machine's one edition
# names the description file "Cleafw.ini".
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin/regsvr32" /s "$bin/FlashLoadCtl.OCX" || fail "regsvr32 FlashLoadCtl.OCX exits with $?"
printf 'K Software\\Zivra\\Osprey\\OEM\nV Clearvane 1 3100\n' >>"$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_LOCAL_MACHINE.reg"

start_xvfb
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Without a description file: the box, and the end with status 1.
"$bin/FlashWizard" --display >nofile.txt 2>&1 &
program=$!
box=$(find_window "Unable to undate firmware")
sleep 0.5
photograph "$box" "$pictures/flashwizard_no_descriptions_on_x.png"
click "$box" 124 88                         # OK
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 1 ] || fail "without a description file the wizard exits with $status"

printf '[CVNFlashWizard]\r\nFormat=1\r\n[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099D\r\nParity=Odd\r\nBootcode=boot.img\r\nFirmware=fw.img\r\n' \
  >"$dir/Cleafw.ini"
"$bin/FlashWizard" --display >run.txt 2>&1 &
program=$!
intro=$(find_window "Clearvane Firmware Update Wizard - Introduction")
sleep 1
photograph "$intro" "$pictures/flashwizard_intro_on_x.png"

# Window points: the pictures are the window with its frame and caption;
# the controls stand where the wizard places them.
click "$intro" 375 342                      # Next >, the typical update chosen
model=$(find_window "Clearvane Firmware Update Wizard - Select CVN Scanner Model")
sleep 0.5
click "$model" 90 262                       # Detect
sleep 1
photograph "$model" "$pictures/flashwizard_detected_on_x.png"
click "$model" 375 342                      # Next >: the typical update sends the firmware
done_page=$(find_window "Clearvane Firmware Update Wizard - Completed")
sleep 0.5
photograph "$done_page" "$pictures/flashwizard_completed_on_x.png"
click "$done_page" 454 342                  # Finish
wait "$program" || fail "the wizard exits with $?"
program=

# The scanner's new version, as FlashLoad.zpm reads it over the SCSI bus.
out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 get 1034 get 1030 cmd 52 2>&1) || fail "zpmrun exits with $?: $out"
grep -qxF 'get 0x406: 0 "2.06"' <<<"$out" || fail "the scanner does not report the new version: $out"
out=$("$bin/zvscanner" --firmware "$ZIVRA_ROOT/scanner" 2>&1) || fail "zvscanner --firmware: $out"
grep -qF '  firmware model M4099D, version 2.06, 2516 payload bytes, whole' <<<"$out" || fail "the store: $out"

# A custom update with the bootcode: the bootcode first, the power-cycle
# question answered with Continue, then the firmware.
"$bin/mkfwimage" firmware 2.07 2516 "$dir/fw.img" >/dev/null || fail "mkfwimage 2.07"
"$bin/FlashWizard" --display >custom.txt 2>&1 &
program=$!
intro=$(find_window "Clearvane Firmware Update Wizard - Introduction")
sleep 0.5
click "$intro" 60 167                       # Custom update
click "$intro" 375 342                      # Next >
model=$(find_window "Clearvane Firmware Update Wizard - Select CVN Scanner Model")
sleep 0.5
click "$model" 90 262                       # Detect
click "$model" 375 342                      # Next >
files=$(find_window "Clearvane Firmware Update Wizard - Select Firmware Files")
sleep 0.5
click "$files" 35 127                       # the bootcode row
photograph "$files" "$pictures/flashwizard_files_on_x.png"
click "$files" 375 342                      # Next >: the bootcode goes
question=$(find_window "Bootcode update successfully completed.")
sleep 0.5
photograph "$question" "$pictures/flashwizard_power_cycle_on_x.png"
click "$question" 223 138                   # Continue
done_page=$(find_window "Clearvane Firmware Update Wizard - Completed")
sleep 0.5
click "$done_page" 454 342                  # Finish
wait "$program" || fail "the custom update exits with $?"
program=
out=$("$bin/zvscanner" --firmware "$ZIVRA_ROOT/scanner" 2>&1) || fail "zvscanner --firmware: $out"
grep -qF '  firmware model M4099D, version 2.07, 2516 payload bytes, whole' <<<"$out" || fail "the firmware after the bootcode: $out"
grep -qE '^  bootcode .*version B1\.10' <<<"$out" || fail "the bootcode: $out"
echo "FlashWizard: the typical and the custom update reached the simulated scanner"
