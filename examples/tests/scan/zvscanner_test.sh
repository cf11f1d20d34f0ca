#!/bin/bash
# zvscanner as a person runs it: a simulated board with its OS and a scanner
# behind it (the sample's kernel.ini), the sample's main INI file, scanner
# database and start script. Shows the board and an attribute scanner with
# its capabilities, then a block scanner, then a source whose scanner the
# board was not loaded for.
set -u
tool=$1
sample=$2
bin=$(dirname "$tool")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
. "$(dirname "$0")/../../simulated_board.sh"
simulated_board "$bin" "$sample"
# The scanning API's own board road: its source as the default.
sed -i 's/^DefaultSource32=.*/DefaultSource32=Desk\r/' "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
# The board with a scanner of that kind; a block scanner sits on a board of
# model 3.
board() {
  sed "s|@DATABASE@|$sample/BPDRIVER.DAT|; s|^Scanner=.*|Scanner=$1\r|" "$sample/kernel.ini" > "$root/c/WINDOWS/kernel.ini"
  if [ "$1" = block ]; then printf 'BoardModel=3\r\n' >> "$root/c/WINDOWS/kernel.ini"; fi
}

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qF -- "$1" <<<"$out" || fail "the output lacks: $1"; }

board attribute
out=$("$tool" --load "$sample/START.SCR" 2>&1) || fail "an attribute scanner exits with $?"
has "source: Desk"
has "load   0%: OPEN engine1"
has "board: engine engine1"
has "firmware: scanner"
has 'scanner: Corvid Document Systems CV-20 Desktop; type 2'
has "settings: resolution code 0x20 (300 dpi), paper size 0x1, page 2550 x 3300 pixels, scan mode 1"
has "resolution codes     0x3F"
has "duplex               0x2"
has "patch triggers       0x3F"
has "endorser             0x1"
has "hardware convolver   0x1"

board block
out=$("$tool" --load "$sample/START.SCR" Desk 2>&1) || fail "a block scanner exits with $?"
has 'scanner: Corvid Document Systems CV-20 Desktop; type 2 "CORVID", model 1 "CV20"'
has "hardware convolver   0x0"
has "patch triggers       0x0"

out=$("$tool" --load "$sample/START.SCR" Wrong 2>&1) && fail "another model's source succeeds"
has "scanner open:"
has "(-237)"

out=$("$tool" --load "$sample/NOSUCH.SCR" 2>&1) && fail "a missing script succeeds"
has "NOSUCH.SCR: file not found"

out=$("$tool" one two 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
echo "zvscanner: all checks passed"
