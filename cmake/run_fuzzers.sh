#!/usr/bin/env bash
# Builds the libFuzzer targets of one fuzz/ folder of the tree with clang and
# runs each for a bounded time.
#   run_fuzzers.sh <build folder> <seconds per target> <fuzz folder>
set -euo pipefail
here=$(cd "${3:?fuzz folder}" && pwd)
build=${1:?build folder}
seconds=${2:-10}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" >"$build/build.log" 2>&1; then
  tail -40 "$build/build.log"
  exit 1
fi
pids=()
for target in "$build"/*_fuzz; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  corpus="$build/corpora/$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" -seed=1 -rss_limit_mb=1024 "$corpus" >"$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for log in "$build"/*_fuzz.log; do
  [ -f "$log" ] || continue
  if ! grep -q "Done [0-9]* runs" "$log"; then
    echo "== $log"; tail -40 "$log"; status=1
  else
    echo "$(basename "$log" .log): $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  fi
done
exit $status
