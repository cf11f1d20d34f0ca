#!/bin/bash
# The scanning server's first start in an installation, cut short: the
# server is killed at each call of its first session (zivra.ds opened and
# closed by zvtwain) that changes a file (its writes, truncations, renames,
# unlinks and syncs of files), and each write fails in turn as on a full
# disk.
# Each time "Relay.INI" and the presets file stay as they were or whole, and
# the next start opens the source and scans a page.
# COM starts the server through a wrapper registered in its place, which
# runs it under strace (kill_points.sh) as the variables KILL_CALL, KILL_N
# and KILL_ERRNO ask, and records its own process id for the test to wait
# on.
# Usage: relay_first_start_test.sh ZVTWAIN
set -u
tool=$1
bin=$(cd "$(dirname "$tool")" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "/tmp/relay first start-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
export KILL_POINTS_TMP=$work
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
. "$here/tests/kill_points.sh"
simulated_board "$bin" "$here/sample/board"
paper=$work/paper
bash "$here/make_scan_pages.sh" "$paper" 1 bitonal 3 >/dev/null 2>&1 || { echo "FAIL: no paper"; exit 1; }
board_slot "$here/sample/board" "ScannerPages=$paper"
install_twain "$bin" "$here/sample" || { echo "FAIL: the TWAIN side does not install"; exit 1; }
unattended_relay
source_name="Zivra Torrent TWAIN Data Src"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

# The wrapper COM starts in the server's place.
wrapper=$work/relay_wrapper.sh
cat >"$wrapper" <<EOF
#!/bin/bash
echo \$\$ >"$work/wrapper.pid"
. "$here/tests/kill_points.sh"
server="$bin/Relay_Server"
case "\${KILL_CALL:-}" in
  "") "\$server" "\$@" ;;
  count) kill_points "\$server" "\$@" >"$work/points" ;;
  *) if [ -n "\${KILL_ERRNO:-}" ]; then failed_at "\$KILL_CALL" "\$KILL_N" "\$KILL_ERRNO" "\$server" "\$@"
     else killed_at "\$KILL_CALL" "\$KILL_N" "\$server" "\$@"; fi ;;
esac
EOF
chmod +x "$wrapper"
# The registry file keeps a text value as the hexadecimal of its bytes and
# its NUL.
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }
classes=$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_CLASSES_ROOT.reg
out=
grep -q " 1 $(hex "$bin/Relay_Server")00$" "$classes" || fail "the server's registration does not name $bin/Relay_Server"
sed -i "s/ 1 $(hex "$bin/Relay_Server")00\r\?$/ 1 $(hex "$wrapper")00/" "$classes"
grep -q " 1 $(hex "$wrapper")00$" "$classes" || fail "the wrapper is not registered in the server's place"

relay=$ZIVRA_ROOT/c/WINDOWS/Relay.INI
presets=$ZIVRA_ROOT/c/ZIVRA/Bin/Presets
cp "$relay" "$work/Relay.INI.before"
# Back to an installation never started.
fresh() {
  cp "$work/Relay.INI.before" "$relay"
  rm -rf "$presets"
  mkdir -p "$presets"
}
# Runs zvtwain with the arguments and waits for the server (the wrapper,
# which ends with it) to end.
session() {
  rm -f "$work/wrapper.pid"
  out=$(timeout 120 "$tool" --source "$source_name" "$@" 2>&1)
  status=$?
  [ -f "$work/wrapper.pid" ] || return 0
  timeout 60 tail --pid="$(cat "$work/wrapper.pid")" -s 0.1 -f /dev/null || fail "the server does not end after zvtwain $*"
}
# A file of the first start is as the installation had it or whole.
ini() { sed -n "s/^$2=\(.*\)\r$/\1/p" "$1" 2>/dev/null; }
files_whole() {
  local make model file
  make=$(ini "$relay" ScanMake)
  model=$(ini "$relay" ScanModel)
  { [ -z "$make" ] && [ -z "$model" ]; } || { [ -n "$make" ] && [ -n "$model" ]; } ||
    fail "$1: Relay.INI holds ScanMake '$make' and ScanModel '$model'"
  grep -q '^InstallDir=C:\\ZIVRA' "$relay" || fail "$1: Relay.INI lost InstallDir"
  for file in "$presets"/*.INI; do
    [ -e "$file" ] || continue
    [ "$(ini "$file" 'Group 0')" = Default ] && grep -q '^\[Group 0 ZScan\]' "$file" &&
      grep -q '^\[Group 0 ZImgp\]' "$file" || fail "$1: $(basename "$file") is half made: $(cat "$file")"
  done
}
# The start after: the source opens and a page is scanned.
next_start_scans() {
  rm -rf "$work/pages"
  mkdir -p "$work/pages"
  KILL_CALL= session --count 1 "$work/pages"
  [ "$status" = 0 ] || fail "$1: the next start exits with $status"
  grep -q '^pages 1, ' <<<"$out" && [ -f "$work/pages/page-001.pbm" ] || fail "$1: the next start scans no page"
}

fresh
KILL_CALL=count session --identity
[ "$status" = 0 ] || fail "the first start exits with $status"
points=$(cat "$work/points")
[ -n "$points" ] || fail "no call of the first start changes a file"
grep -q '^rename ' <<<"$points" || fail "the first start renames nothing: $points"
first_points=0
while read -r call n; do
  # A full disk fails a write; a kill may come at any call.
  errnos=("")
  [ "$call" = write ] && errnos+=(ENOSPC)
  for errno in "${errnos[@]}"; do
    fresh
    KILL_CALL=$call KILL_N=$n KILL_ERRNO=$errno session --identity
    what="$call $n${errno:+ failing with $errno}"
    files_whole "$what"
    next_start_scans "$what"
    echo "$what: the first start's files whole, the next start scans"
    first_points=$((first_points + 1))
  done
done <<<"$points"
echo "relay first start: killed and failed at $first_points points, each file old or new, the next start scans"
