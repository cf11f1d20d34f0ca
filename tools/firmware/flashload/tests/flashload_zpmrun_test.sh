#!/bin/bash
# FlashLoad.zpm as a person drives it with zpmrun, one process a run, on a
# simulated TX3090 whose SCSI target keeps the scanner's firmware in a
# folder: the inquiry, a firmware image made by mkfwimage flashed and still
# there in the next process, a flash the power cuts at block 5 (ScannerPowerLoss
# in kernel.ini) and the recovery through the boot loader in the process after;
# a settings file uploaded, and the stores shown by zvscanner --firmware.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../../../../examples/board
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
dir=$root/c/ACB/BIN
mkdir -p "$dir" "$root/c/WINDOWS"
"$bin/coffwrite" os "$dir/ACBOS.OUT" 0x0305 >/dev/null
for object in TIMER.O CLOCK.O SCSI.O BPLOG.O; do "$bin/coffwrite" primitive "$dir/$object" 017A >/dev/null; done
cp "$example/bpdriver.dat" "$dir/bpdriver.dat"
printf '[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\n' > "$root/c/WINDOWS/Zivra200.ini"
printf '[CVNFlashWizard]\r\nFormat=1\r\n[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099D\r\nBootcode=boot.img\r\nFirmware=fw.img\r\n' \
  > "$dir/FLASH.INI"
slot() {
  printf '[Slot1]\nVector=59\nPromKind=0\nOs=1\nPrimitives=1\nInfoFlags=0x1000\nScsiTarget=2\n'
  printf 'ScannerFirmware=%s\nScannerModelText=M4099D\nScannerFirmwareVersion=1.00\n' "$root/scanner"
}
slot > "$root/c/WINDOWS/kernel.ini"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
said() { for line in "$@"; do grep -qxF -- "$line" <<<"$out" || fail "missing: $line"; done; }

# 2,516 bytes of payload and the 44-byte header: 20 blocks of 128.
"$bin/mkfwimage" firmware 2.05 2516 "$dir/fw205.img" >/dev/null || fail "mkfwimage 2.05"
"$bin/mkfwimage" firmware 2.06 2516 "$dir/fw206.img" >/dev/null || fail "mkfwimage 2.06"

out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 get 1029 get 1034 get 1030 2>&1) || fail "zpmrun exits with $?"
said "create $bin/FlashLoad.zpm: 0" 'set 0x401 0: 0' 'cmd 51: 0' 'get 0x405: 0 "Fujitsu"' 'get 0x40A: 0 "M4099D"' \
     'get 0x406: 0 "1.00"' 'destroy: 0'
grep -qF 'LOADPRIM SCSI LOG' "$dir/TrnAspi.scr" || fail "the pass-through loaded the board"

out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 set 1028 2 set 1027 'C:\ACB\BIN\fw205.img' get 1032 cmd 1 \
      get 1033 cmd 54 get 1030 cmd 52 2>&1) || fail "the flash exits with $?"
said 'cmd 51: 0' 'get 0x408: 0 20' 'cmd 1: 0' 'get 0x409: 0 20' 'cmd 54: 0' 'get 0x406: 0 "2.05"' 'cmd 52: 0'
[ -f "$root/scanner/firmware.img" ] || fail "the flash is kept in the scanner's folder"

out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 get 1030 2>&1) || fail "the next process exits with $?"
said 'cmd 51: 0' 'get 0x406: 0 "2.05"'

# A binary settings file: section 1, two records, the closing block.
printf '.ini\x00\x00\x00\x01\x00\x01\x00\x00\x00\x14\x00\x46\x00\x02\x00\x80\x00\x07\x00\x04\xff\xff\xff\xfb\x00\x00\x00\x00\x00\x06' \
  > "$dir/SETTINGS.BIN"
out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 set 1027 'C:\ACB\BIN\SETTINGS.BIN' get 1032 cmd 1 get 1033 2>&1)
said 'get 0x408: 0 1' 'cmd 1: 0' 'get 0x409: 0 1'
out=$("$bin/zvscanner" --firmware "$root/scanner" 2>&1) || fail "zvscanner --firmware exits with $?"
said '  firmware model M4099D, version 2.05, 2516 payload bytes, whole' '  bootcode factory state, whole' \
     '  settings: 2 records in 34 bytes' '    section 1 key 70 width 2 value 0x80' \
     '    section 1 key 7 width 4 value 0xFFFFFFFB'

# The power fails after block 5 of the next image.
{ slot; printf 'ScannerPowerLoss=5\n'; } > "$root/c/WINDOWS/kernel.ini"
out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 set 1027 'C:\ACB\BIN\fw206.img' cmd 1 get 1033 2>&1)
said 'cmd 51: 0' 'get 0x409: 0 5'
grep -q '^cmd 1: 0$' <<<"$out" && fail "a flash cut by the power succeeds"
[ -f "$root/scanner/firmware.invalid" ] || fail "the scanner knows its firmware is not whole"
out=$("$bin/zvscanner" --firmware "$root/scanner" 2>&1)
said '  firmware model M4099D, version 2.05, 2516 payload bytes, not whole: the boot loader runs'

slot > "$root/c/WINDOWS/kernel.ini"
out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 set 1027 'C:\ACB\BIN\fw206.img' cmd 1 cmd 54 get 1030 2>&1)
said 'cmd 51: -13' 'cmd 1: 0' 'cmd 54: 0' 'get 0x406: 0 "2.06"'
[ -f "$root/scanner/firmware.invalid" ] && fail "the recovered firmware is still marked"

# A damaged image never starts a flash.
"$bin/mkfwimage" --bad-crc firmware 2.07 2516 "$dir/bad.img" >/dev/null
out=$("$bin/zpmrun" "$bin/FlashLoad.zpm" set 1025 0 cmd 51 set 1027 'C:\ACB\BIN\bad.img' cmd 1 cmd 54 get 1030 2>&1)
said 'cmd 1: -13' 'get 0x406: 0 "2.06"'
echo "FlashLoad.zpm: inquiry, flash, a flash cut by the power and the recovery, as a person runs them"
