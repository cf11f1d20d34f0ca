#!/usr/bin/env bash
# Loads a simulated board with the example script: makes the board's files
# (the OS image, primitive and task objects, the older boards' diagnostic
# program, a font, a data file and a
# printer logic file) in C:\ACB\BIN under $ZIVRA_ROOT with coffwrite, puts
# the driver database beside them, gives the bus one board whose OS serves
# the standard primitives with a scanner behind it, and runs LOADER.SCR
# through acbload. On a machine set to be Windows 98 or 95 (ZIVRA_WINDOWS)
# the same board is reached as board 1 of the virtual device.
# Usage: ZIVRA_ROOT=/some/folder load_board.sh OUTPUT_FOLDER_OF_THE_BUILD
set -euo pipefail
bin=${1:?output folder of the build}
here=$(cd "$(dirname "$0")" && pwd)
: "${ZIVRA_ROOT:?set ZIVRA_ROOT to the folder that holds C:\\}"
dir=$ZIVRA_ROOT/c/ACB/BIN
mkdir -p "$dir" "$ZIVRA_ROOT/c/WINDOWS"
"$bin/coffwrite" os "$dir/ACBOS.OUT" 0x0305
for object in COMPRESS.O SCSI.O UART.O SCANNER.O FSCSI.O PRINTER.O LINEPRN.O BPLOG.O PAGETASK.OUT; do
  "$bin/coffwrite" primitive "$dir/$object" 017A
done
"$bin/coffwrite" diag "$dir/DIAG.OUT"
"$bin/coffwrite" font "$dir/SANS.FNT" 2048
"$bin/coffwrite" lca "$dir/GAMMA.DAT" 256
"$bin/coffwrite" lca "$dir/PRINTER.LCA" 512
cp "$here/bpdriver.dat" "$dir/bpdriver.dat"
cp "$here/LOADER.SCR" "$dir/LOADER.SCR"
# One TX3090 with a SCSI interface and the database's Fujitsu scanner behind
# it; its OS serves the standard primitives.
printf '[Slot1]\nVector=59\nPromKind=0\nOs=1\nPrimitives=1\nInfoFlags=0x1000\nScanner=attribute\n' \
  > "$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
printf 'ScannerMake=Fujitsu\nScannerModel=M3096G\nScannerDatabase=%s\n' "$dir/bpdriver.dat" \
  >> "$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
printf '[Vxd95]\nBoard1=ACB1\n' >> "$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
"$bin/acbload" 'C:\ACB\BIN\LOADER.SCR'
