// Status text lookup, fixed-point text both ways and Funit packing.

#include <benchmark/benchmark.h>

#include <vector>

#include "zcl310.h"

namespace {

// Times three conversions: status code to text, number to text and back, and a packed measure to
// pixels. The status run walks a captured list in a circle, reading an entry before checking the
// end, so the list must not be empty.
void BM_StatusText(benchmark::State& state, std::vector<ZERR> statuses) {
  char buffer[256];
  ZERR outcome = 0;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZCLGetZERRStatusText(statuses[i], buffer, sizeof buffer, &outcome));
    benchmark::ClobberMemory();
    if (++i == statuses.size()) i = 0;
  }
}
BENCHMARK_CAPTURE(BM_StatusText, known, std::vector<ZERR>{0, -1, -38, -108, -610, -32502, -31487, -30449});
BENCHMARK_CAPTURE(BM_StatusText, unknown, std::vector<ZERR>{-249, -1000, 0x1234});

void BM_MtoaAtom(benchmark::State& state) {
  char text[16];
  uint32_t step = 0;
  for (auto _ : state) {
    // Unsigned arithmetic wraps without undefined behaviour. Values start at -1234567 and first
    // turn positive at step 156, with 797, so both signs are covered.
    const auto value = static_cast<LONG>(step * 7919u - 1234567u);
    ZCLmtoa(value, text, sizeof text, FALSE, 3);
    LONG back = 0;
    ZCLatom(text, 10, 3, &back);
    benchmark::DoNotOptimize(back);
    ++step;
  }
}
BENCHMARK(BM_MtoaAtom);

void BM_FunitToPixels(benchmark::State& state) {
  Funit bits = 0;
  // Packed once ahead of the loop, which leaves only the conversion in the timing.
  ZCLFunitCreate(2, 21.0, &bits);
  for (auto _ : state) {
    LONG pixels = 0;
    ZCLFunitToPixels(bits, 300, &pixels);
    benchmark::DoNotOptimize(pixels);
  }
}
BENCHMARK(BM_FunitToPixels);

}  // namespace
