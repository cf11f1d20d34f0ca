#!/usr/bin/env bash
# What the waiting costs: a paced TWAIN batch (zvtwain through zivra.ds and
# Relay_Server, native transfers) with the feeder at 20 sheets a minute, so
# that after the first page no page is due for 3 s. Once zvtwain has taken
# the first page, the CPU of the main (user-interface) thread of zvtwain and
# of Relay_Server is read from /proc, and again 2 s later. Prints
#   twain_idle_cpu zvtwain_thread=<%> server_thread=<%> goal=5 (per cent of a core)
# Usage: twain_idle_cpu.sh BUILD_FOLDER (a Release build)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
sample=$examples/sample/board
root=$(mktemp -d /tmp/zivra-twain-idle-XXXXXX)
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root/root
. "$here/twain_root.sh"
twain_root "$bin" "$examples"
bash "$examples/make_scan_pages.sh" "$root/paper" 3 bitonal 0 >/dev/null 2>&1
"$bin/relay_client" --no-callback >/dev/null 2>&1 || { echo "the server's first start fails" >&2; exit 1; }
board_slot "$sample" "ScannerPages=$root/paper" "ScannerPace=20"
fifo=$root/app.out
mkfifo "$fifo"
"$bin/zvtwain" --source "Zivra Torrent TWAIN Data Src" --set ICAP_XRESOLUTION=300 --set ICAP_YRESOLUTION=300 \
  --discard >"$fifo" 2>&1 &
app=$!
exec 3<"$fifo"
# The first page taken: the next is 3 s away.
while read -r line <&3; do [[ $line == "page 1:"* ]] && break; done
server=
for pid in $(pgrep -x Relay_Server); do
  grep -qxF "ZIVRA_ROOT=$ZIVRA_ROOT" <({ tr "\0" "\n" <"/proc/$pid/environ"; } 2>/dev/null) && server=$pid
done
[ -n "$server" ] || { echo "no server" >&2; pgrep -a Relay_Server >&2; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }
hz=$(getconf CLK_TCK)
a0=$(ticks "$app"); s0=$(ticks "$server"); t0=$(date +%s.%N)
sleep 2
a1=$(ticks "$app"); s1=$(ticks "$server"); t1=$(date +%s.%N)
awk -v a="$((a1 - a0))" -v s="$((s1 - s0))" -v hz="$hz" -v t="$(awk -v x="$t0" -v y="$t1" 'BEGIN { print y - x }')" 'BEGIN {
  printf "twain_idle_cpu zvtwain_thread=%.1f%% server_thread=%.1f%% over %.2f s goal=5\n", 100 * a / hz / t, 100 * s / hz / t, t
}'
cat <&3 >/dev/null
wait "$app"
app=
