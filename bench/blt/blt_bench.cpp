// A 2550 x 3300 one-bit page (8.5 x 11 inches at 300 dpi) copied with ZCLBlt,
// beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "zcl310.h"

namespace {

constexpr LONG kWidth = 2550;
constexpr LONG kHeight = 3300;
constexpr LONG kStride = 324;  // 4-byte aligned pitch, room for a shifted copy

struct Page {
  std::vector<uint8_t> src, dst;
  Page() : src(size_t{kStride} * kHeight), dst(src.size()) {
    std::mt19937 rng(1);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
  }
};

Page& page() {
  static Page p;
  return p;
}

void BM_Memcpy(benchmark::State& state) {
  Page& p = page();
  for (auto _ : state) {
    std::memcpy(p.dst.data(), p.src.data(), p.src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.src.size()));
}

// range(0): the operation; range(1): source bit column; range(2): destination bit column.
void BM_Blt(benchmark::State& state) {
  Page& p = page();
  const auto op = static_cast<DWORD>(state.range(0));
  const auto sx = static_cast<LONG>(state.range(1));
  const auto dx = static_cast<LONG>(state.range(2));
  for (auto _ : state) {
    ZERR st = ZCLBlt(op, p.src.data(), kStride, sx, 0, p.dst.data(), kStride, dx, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(st);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.src.size()));
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Blt)
    ->ArgNames({"op", "sx", "dx"})
    ->Args({ZCL_BLT_COPY, 0, 0})
    ->Args({ZCL_BLT_COPY, 3, 0})
    ->Args({ZCL_BLT_COPY, 0, 5})
    ->Args({ZCL_BLT_COPY_INVERTED, 0, 0})
    ->Args({ZCL_BLT_COPY_INVERTED, 3, 0})
    ->Args({ZCL_BLT_COPY_BOTTOM_UP, 0, 0})
    ->Args({ZCL_BLT_COPY_BOTTOM_UP, 3, 0});

}  // namespace
