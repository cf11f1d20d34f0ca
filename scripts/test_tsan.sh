#!/usr/bin/env bash
# Builds the kernel host, the board model and the board driver with
# ThreadSanitizer and runs their suites (threads, interrupts, DPCs and the
# command-block protocol).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_TSAN=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target platform_kernel_tests board_tests acb_driver_tests acb acbboard

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R '^(platform_kernel_tests|board_tests|acb_driver_tests)\.'
