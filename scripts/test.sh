#!/usr/bin/env bash
# The test command; installs what is missing, then, each step ending the run
# at its first failure:
#  1. builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#     (BUILD_DIR, default build-test) and runs every test through ctest, each
#     in a process of its own;
#  2. configures a tree without the suites (scripts/run.sh's default), then
#     runs the main job as a user does, through scripts/run.sh with small
#     counts, over a Release tree with the suites on (RELEASE_BUILD_DIR,
#     default build-release, the tree scripts/run.sh builds): its checks must
#     pass;
#  3. runs every suite in that Release tree, each binary whole in one process
#     with its tests shuffled (the seed is fixed and printed: ZV_SHUFFLE_SEED),
#     and the programs' own tests;
#  4. builds the kernel host, the board model and the board driver with
#     ThreadSanitizer and runs their suites (scripts/test_tsan.sh,
#     TSAN_BUILD_DIR, default build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
build=${BUILD_DIR:-build-test}
release=${RELEASE_BUILD_DIR:-build-release}
export GTEST_RANDOM_SEED=${ZV_SHUFFLE_SEED:-1214}
step() { echo "test: $* ($(date +%T), ${SECONDS}s in)"; }

step "sanitizer build in $build"
# The benchmarks are built once, in the Release tree, where they are run.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
step "every test in a process of its own"
(
  # intercept_tls_get_addr=0: the runtime of g++ 12 can take a thread's
  # dynamic TLS block for one with an old C library's header when the block
  # happens to sit at that header's offset in its page, and its leak check at
  # exit then scans a range of nonsense and dies ("Tracer caught signal 11")
  # after every test passed.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -LE whole
)

step "a tree without the suites configures, as scripts/run.sh makes it by default"
cmake -S . -B "${NOTESTS_BUILD_DIR:-build-notests}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF >/dev/null

step "the main job through scripts/run.sh, Release with the suites, in $release"
# Its root's path holds a space and a letter outside ASCII, as a user's
# "My Scans" folder may: every program and script takes such a path.
job=$(mktemp -d "/tmp/zivra ci-jöb-XXXXXX")
ZIVRA_ROOT=$job ZV_BUILD_TESTS=ON BUILD_DIR=$release bash scripts/run.sh 3 4
rm -rf "$job"

step "each suite whole, shuffled with seed $GTEST_RANDOM_SEED (ZV_SHUFFLE_SEED=$GTEST_RANDOM_SEED repeats the order)"
(cd "$release" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -LE 'each|fuzz')

step "ThreadSanitizer suites"
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan} bash scripts/test_tsan.sh
step "every step passed"
