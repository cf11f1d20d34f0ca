// Costs of the geometry that runs per page and per repaint: mapping
// rectangles to the display and back, and choosing scale factors.

#include <benchmark/benchmark.h>

#include "zcl310.h"

namespace {

// Neither 2550 nor 3300 is a multiple of 7, so page extents scaled by 2/7 do not come out whole
// (2550 * 2 / 7 is about 728.57).
constexpr ZCLScaleFactors kReduce = {2, 7, 2, 7};

void BM_MapRectChain32(benchmark::State& state) {
  ZCLMapCxt cxt;
  ZCLMapInit(&cxt);
  const ZCLMapParams p = {2550, 3300, {100, 200, 2000, 3000}, kReduce, 90, 5, 5, 10, 20};
  ZCL32MapSetParams(&cxt, &p);
  RECT r{10, 20, 300, 400};
  // The last three calls undo the first three in reverse order. Since r is set once, outside the
  // loop, any rounding left by one round trip is the next one's input.
  for (auto _ : state) {
    ZCL32MapLRectToSRect(&cxt, &r);
    ZCL32MapSRectToSRNRect(&cxt, &r);
    ZCL32MapSRNRectToDRect(&cxt, &r);
    ZCL32MapDRectToSRNRect(&cxt, &r);
    ZCL32MapSRNRectToSRect(&cxt, &r);
    ZCL32MapSRectToLRect(&cxt, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MapRectChain32);

void BM_MapPoint16(benchmark::State& state) {
  ZCLMapCxt cxt;
  ZCLMapInit(&cxt);
  const ZCLMapParams p = {2550, 3300, {0, 0, 2550, 3300}, kReduce, 270, 0, 0, 0, 0};
  ZCL32MapSetParams(&cxt, &p);
  POINT pt{123, 456};
  for (auto _ : state) {
    ZCLMapLPtToSPt(&cxt, &pt);
    ZCLMapSPtToLPt(&cxt, &pt);
    benchmark::DoNotOptimize(pt);
  }
}
BENCHMARK(BM_MapPoint16);

void BM_LRectToDRect(benchmark::State& state) {
  RECT r{10, 20, 300, 400};
  for (auto _ : state) {
    // Both calls need identical arguments, or the second would not invert the first and r would
    // drift from pass to pass.
    ZCL32LRectToDRect(2550, 3300, &kReduce, 180, 10, 20, &r);
    ZCL32DRectToLRect(2550, 3300, &kReduce, 180, 10, 20, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LRectToDRect);

// The ratio search: 255 numerators with a few denominators each per axis.
void BM_FindFitToRect(benchmark::State& state) {
  // 797/2551 and 1013/3301 are in lowest terms with numerators above 255, so no numerator tried
  // matches either ratio exactly.
  const RECT source{0, 0, 2551, 3301};
  const RECT target{0, 0, 797, 1013};
  ZCLScaleFactors f{};
  for (auto _ : state) {
    ZCL32FindFitToRectScaleFactors(&source, &target, &f);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FindFitToRect);

void BM_AdjustRatioWideLimit(benchmark::State& state) {
  // The two terms share no factor and both exceed 65535, so cancelling alone cannot bring them
  // under it.
  for (auto _ : state) benchmark::DoNotOptimize(ZCLAdjustRatio(1234567, 7654321, 65535, 0));
}
BENCHMARK(BM_AdjustRatioWideLimit);

void BM_FindFastScaleFactor(benchmark::State& state) {
  ZCLScaleFactors f{7, 25, 200, 251};
  for (auto _ : state) {
    // Copying f starts every pass from 7, 25, 200, 251 instead of from an earlier pass's result.
    ZCLScaleFactors g = f;
    ZCLFindFastScaleFactor(&g);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_FindFastScaleFactor);

}  // namespace
