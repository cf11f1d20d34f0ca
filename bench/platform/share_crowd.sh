#!/usr/bin/env bash
# Opens a second at one file's share gate in a crowd, and how many of them
# were refused though none conflicts with another, for each build named, in
# turn, ROUNDS rounds of two crowds:
#   - 200 processes for 4 s;
#   - 10 processes, 8 of them at nice 19, beside 16 busy loops, for 6 s.
# Each member opens and closes the file over and over with GENERIC_READ and
# FILE_SHARE_READ | FILE_SHARE_WRITE (bench/share_crowd). Prints a line of
# share_crowd's a run, headed by the build's folder.
# Usage: share_crowd.sh BUILD_FOLDER... (Release builds with the benchmarks)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: share_crowd.sh BUILD_FOLDER..." >&2; exit 2; }
rounds=${ROUNDS:-3}
work=$(mktemp -d /tmp/zivra-crowd-XXXXXX)
busy=()
stop_busy() { [ ${#busy[@]} = 0 ] || kill "${busy[@]}" 2>/dev/null || true; busy=(); }
trap 'stop_busy; rm -rf "$work"' EXIT
echo crowded > "$work/crowd.txt"
export ZIVRA_ROOT=$work

run() {
  local build=$1
  shift
  printf '%s ' "$build"
  "$build/bench/share_crowd" "$work/crowd.txt" "$@"
}

for ((round = 1; round <= rounds; round++)); do
  for build in "$@"; do run "$build" 200 4; done
  for _ in $(seq 16); do (while :; do :; done) & busy+=($!); done
  for build in "$@"; do run "$build" 10 6 8; done
  stop_busy
done
