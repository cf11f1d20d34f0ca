#!/usr/bin/env bash
# Installs what is missing, builds Release and runs the main job: the example
# host in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# scripts/test.sh runs the job over its Release tree with the suites on
# (ZV_BUILD_TESTS=ON), so both commands build Release the same way.
build=${BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS="${ZV_BUILD_TESTS:-OFF}" \
  -DZV_WERROR="${ZV_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

exec bash examples/run_main_job.sh "$build" "$@"
