#!/bin/bash
# zvtwain on an empty feeder: whatever CAP_XFERCOUNT asks (the default -1,
# 0, 2), natively and in memory, the server's failed scan reaches the
# application at once, which leads the source out (MSG_ENDXFER or
# MSG_RESET, MSG_DISABLEDS, MSG_CLOSEDS), prints one line with the reason
# and exits with 1; and the next scan of a loaded feeder works.
# Usage: zvtwain_empty_feeder_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "/tmp/zvtwain empty-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
unattended_relay
source_name="Zivra Torrent TWAIN Data Src"
mkdir -p "$work/empty"
board_slot "$here/sample/board" "ScannerPages=$work/empty"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

# count ("" for the default), transfer mode
cases=(
  "" native
  "" memory
  0 native
  0 memory
  2 native
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  count=${cases[i]} mode=${cases[i + 1]}
  what="count ${count:-default}, $mode"
  rm -rf "$work/pages"
  mkdir -p "$work/pages"
  # The guard only ends a hang; the failure comes within seconds.
  out=$(timeout 60 "$tool" --source "$source_name" ${count:+--set "CAP_XFERCOUNT=$count"} "--$mode" "$work/pages" 2>&1)
  status=$?
  [ "$status" != 124 ] || fail "$what: the failed scan never reaches zvtwain"
  [ "$status" = 1 ] || fail "$what: zvtwain exits with $status"
  [ "$(grep -c '^zvtwain: ' <<<"$out")" = 1 ] || fail "$what: not one line of zvtwain's own"
  grep -q '^zvtwain: the scan failed: ' <<<"$out" || fail "$what: no line with the reason"
  grep -q 'TWCC_SEQERROR' <<<"$out" && fail "$what: a triplet out of sequence"
  [ -z "$(ls "$work/pages")" ] || fail "$what: pages written: $(ls "$work/pages")"
done

# Paper again: the source and its server were left as they should be.
bash "$here/make_scan_pages.sh" "$work/paper" 1 bitonal 3 >/dev/null 2>&1 || fail "no paper"
board_slot "$here/sample/board" "ScannerPages=$work/paper"
out=$(timeout 120 "$tool" --source "$source_name" --count 1 "$work/pages" 2>&1) || fail "the scan after exits with $?"
grep -q '^pages 1, ' <<<"$out" || fail "the scan after brings no page"
echo "zvtwain on an empty feeder: the failed scan reaches it with every count, it leads out and exits 1"
