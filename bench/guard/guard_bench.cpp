// The cost of the exception guard around an entry point: every call of the
// libraries' entry points pays it, so it must stay a few nanoseconds.

#include <benchmark/benchmark.h>

#include "zcl310.h"

namespace {

__attribute__((noinline)) ZERR entry_body(int value) {
  benchmark::DoNotOptimize(value);
  return value > 0 ? ZERR_OK : ZERR_BAD_PARAM;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int read_at(const volatile int* p) { return *p; }

void BM_UnguardedCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(entry_body(1));
}
BENCHMARK(BM_UnguardedCall);

void BM_PlatformGuardedCall(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(zwin::seh_try([] { return entry_body(1); },
                                           [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; },
                                           [] { return ZERR_EXCEPTION; }));
  }
}
BENCHMARK(BM_PlatformGuardedCall)->Threads(1)->Threads(4);

void BM_EntryGuardedCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zcl::guarded(__FILE__, __LINE__, [] { return entry_body(1); }));
}
BENCHMARK(BM_EntryGuardedCall);

void BM_NestedGuardedCalls(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(zcl::guarded(__FILE__, __LINE__, [] {
      return zcl::guarded(__FILE__, __LINE__, [] { return entry_body(1); });
    }));
  }
}
BENCHMARK(BM_NestedGuardedCalls);

// A fault taken and handled without a report: the signal, the copy of the
// stack, the jump and the restored signal mask.
void BM_FaultTaken(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(zwin::seh_try([] { return read_at(nullptr); },
                                           [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; },
                                           [] { return -1; }));
  }
}
BENCHMARK(BM_FaultTaken);

}  // namespace
