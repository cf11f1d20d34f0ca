#!/bin/bash
# mkfwimage as a person runs it: the header's fields where the layout puts
# them, a payload from a file, a damaged CRC, and the manners of a tool.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
hex() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }

out=$("$bin/mkfwimage" firmware 2.05 300 "$dir/fw.img" 2>&1) || fail "firmware image exits with $?"
grep -qF "$dir/fw.img: firmware image, model M4099D, version 2.05, 300 payload bytes" <<<"$out" || fail "its line"
[ "$(stat -c %s "$dir/fw.img")" = 344 ] || fail "44 header bytes and 300 of payload"
[ "$(hex "$dir/fw.img" 0 8)" = "43 6f 64 65 01 00 00 00" ] || fail "tag Code, kind 1"
[ "$(hex "$dir/fw.img" 8 8)" = "4d 34 30 39 39 44 00 00" ] || fail "model text"
[ "$(hex "$dir/fw.img" 24 6)" = "32 2e 30 35 00 00" ] || fail "version text"
[ "$(hex "$dir/fw.img" 36 4)" = "2c 01 00 00" ] || fail "payload length 300, little-endian"

printf 'front end logic' > "$dir/logic.bin"
out=$("$bin/mkfwimage" --model M4097D asic2 A7 "$dir/logic.bin" "$dir/asic.img" 2>&1) || fail "asic image exits with $?"
[ "$(hex "$dir/asic.img" 0 5)" = "41 73 69 32 00" ] || fail "tag Asi2, kind 0"
[ "$(hex "$dir/asic.img" 8 6)" = "4d 34 30 39 37 44" ] || fail "the model given"
[ "$(tail -c 15 "$dir/asic.img")" = "front end logic" ] || fail "the file's bytes are the payload"

out=$("$bin/mkfwimage" bootcode 1 0 "$dir/empty.img" 2>&1) || fail "an empty payload"
[ "$(hex "$dir/empty.img" 0 5)" = "43 6f 64 65 00" ] || fail "tag Code, kind 0 for the boot loader"
[ "$(hex "$dir/empty.img" 40 4)" = "00 00 00 00" ] || fail "the CRC of nothing is 0"

"$bin/mkfwimage" firmware 2.05 300 "$dir/good.img" >/dev/null
out=$("$bin/mkfwimage" --bad-crc firmware 2.05 300 "$dir/bad.img" 2>&1) || fail "--bad-crc exits with $?"
grep -qF 'CRC damaged' <<<"$out" || fail "says the CRC is damaged"
[ "$(hex "$dir/good.img" 40 4)" != "$(hex "$dir/bad.img" 40 4)" ] || fail "the CRC differs"
cmp -s <(tail -c 300 "$dir/good.img") <(tail -c 300 "$dir/bad.img") || fail "the payload is the same"

out=$("$bin/mkfwimage" --help) || fail "--help exits with $?"
grep -qF 'usage: mkfwimage' <<<"$out" || fail "--help prints the usage"
for args in "disk 1 10 $dir/x" "firmware 12345678901 10 $dir/x" "firmware 1 10" "--nonsense firmware 1 10 $dir/x"; do
  out=$("$bin/mkfwimage" $args 2>&1)
  [ $? -eq 2 ] || fail "\"$args\" is a wrong argument"
  grep -qF 'usage: mkfwimage' <<<"$out" || fail "\"$args\" prints the usage"
done
out=$("$bin/mkfwimage" firmware 1 "$dir/missing.bin" "$dir/x" 2>&1)
[ $? -eq 1 ] || fail "a payload file that is not there"
grep -qF "mkfwimage: $dir/missing.bin: file not found" <<<"$out" || fail "says which file"
out=$("$bin/mkfwimage" bootcode 1 65537 "$dir/x" 2>&1)
[ $? -eq 1 ] || fail "a payload past its store"
echo "mkfwimage: all checks passed"
