#!/bin/bash
# An application killed while its scan waits for the feeder (zvtwain in
# state 5: the source enabled without the server's window, the feeder
# taking 4 sheets a minute, so its first sheet is 15 s away): its server
# stops the scan at once and ends within 5 s, at the default DeviceTimeout
# and with none (0), and the next application scans.
# Usage: zvtwain_killed_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "/tmp/zvtwain killed-XXXXXX")
app_pid=
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
simulated_board "$bin" "$here/sample/board"
paper=$work/paper
bash "$here/make_scan_pages.sh" "$paper" 3 bitonal 3 >/dev/null 2>&1 || { echo "FAIL: no paper"; exit 1; }
board_slot "$here/sample/board" "ScannerPages=$paper"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
unattended_relay
source_name="Zivra Torrent TWAIN Data Src"
presets=$ZIVRA_ROOT/c/ZIVRA/Bin/Presets

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
# The first open writes the scanner's presets file.
out=$("$tool" --source "$source_name" --identity 2>&1) || fail "the first open exits with $?"
presets_file=$(ls "$presets"/*.INI)

for timeout in default 0; do
  [ "$timeout" = default ] || sed -i "s/^DeviceTimeout=.*\r$/DeviceTimeout=$timeout\r/" "$presets_file"
  grep -q "^DeviceTimeout=" "$presets_file" || fail "no DeviceTimeout in the presets"
  board_slot "$here/sample/board" "ScannerPages=$paper" ScannerPace=4
  mkdir -p "$work/pages-$timeout"
  exec 3< <(exec "$tool" --source "$source_name" "$work/pages-$timeout" 2>&1)
  app_pid=$!
  out=
  while IFS= read -r line <&3; do
    out+="$line"$'\n'
    [ "$line" = "source enabled" ] && break
  done
  [ "${line:-}" = "source enabled" ] || fail "DeviceTimeout $timeout: zvtwain does not enable the source"
  server=$(relay_servers)
  [ -n "$server" ] || fail "DeviceTimeout $timeout: no server runs"
  kill -KILL "$app_pid"
  exec 3<&-
  app_pid=
  start=$(date +%s%N)
  # The guard only ends a server that lives on; the test waits for its end.
  timeout 60 tail --pid="$server" -f /dev/null
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  [ "$elapsed_ms" -le 5000 ] || fail "DeviceTimeout $timeout: the server ends $elapsed_ms ms after its application"
  [ -z "$(ls "$work/pages-$timeout")" ] || fail "DeviceTimeout $timeout: pages written"
done

# The next application has the scanner.
board_slot "$here/sample/board" "ScannerPages=$paper"
mkdir -p "$work/next"
out=$(timeout 120 "$tool" --source "$source_name" --count 1 "$work/next" 2>&1) || fail "the next application exits with $?"
grep -q '^pages 1, ' <<<"$out" || fail "the next application scans no page"
echo "zvtwain killed while the feeder waits: its server ends at once, the next application scans"
