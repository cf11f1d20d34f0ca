#!/bin/bash
# zpmrun as a person runs it on the board module: the example board's files
# and bus slot (examples/board/load_board.sh), the scanner database entry of
# its Fujitsu scanner naming the example's load script, and TRN31032.ZPM
# driven through its settings, an open that fails on a board that was never
# loaded, an open with reset that loads it (the resolution then read from
# the scanner, 300 dpi), and the close.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

out=$(bash "$here/../../../examples/board/load_board.sh" "$bin" 2>&1) || fail "the example board's files"
dir=$root/c/ACB/BIN
sed -i 's/^BasaltModel=M3096G/BasaltMakeId=1\nMakeDesc=Fujitsu Scanners\nBasaltModelId=1\nBasaltModel=M3096G\nModelDesc=M3096G Duplex\nLoadScript=C:\\ACB\\BIN\\LOADER.SCR/' \
  "$dir/bpdriver.dat"
cp "$dir/bpdriver.dat" "$dir/BPDRIVER.DAT"
printf '[Defaults]\r\nDirectory=C:\\ACB\\BIN\r\nFont=SANS.FNT\r\n[ErrorLog]\r\nFilename=C:\\ACB\\BIN\\ERRORS.LOG\r\n' \
  > "$root/c/WINDOWS/Zivra200.ini"

out=$("$bin/zpmrun" "$bin/TRN31032.ZPM" get 0x8005 get 28 set 0xA 7 set 0xA 5 get 0xA get 2 \
      set 0x17 'ENGINE1;Fujitsu;M3096G;' cmd 51 get 0x1A cmd 56 get 0x1A get 27 get 2 cmd 52 bogus 2>&1)
[ $? -eq 2 ] || fail "a word that is no message ends the run with 2"
for said in "create $bin/TRN31032.ZPM: 0" 'get 0x8005: 0 "V1.03.74"' 'get 0x1C: 0 "Torrent Scan"' \
            'set 0xA 7: -26' 'set 0xA 5: 0' 'get 0xA: 0 5' 'get 0x2: -112 0' \
            'set 0x17 ENGINE1;Fujitsu;M3096G;: 0' 'get 0x1A: 0 ""' 'cmd 56: 0' 'get 0x1A: 0 "Clearvane"' \
            'get 0x1B: 0 1' 'get 0x2: 0 32' 'cmd 52: 0' 'destroy: 0'; do
  grep -qxF -- "$said" <<<"$out" || fail "missing: $said"
done
grep -q '^cmd 51: 0$' <<<"$out" && fail "a board that was never loaded does not open"
grep -qF 'OPEN ENGINE1' "$dir/LOADER.SCR" || fail "the load saved its script"
grep -qF 'LOADPRIM SCANNER FUJITSU 3096G' "$dir/LOADER.LOG" || fail "the load ran the database's script"
echo "zpmrun: the board module's settings, a failed open, an open with reset and the close"
