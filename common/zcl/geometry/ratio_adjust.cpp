// Bringing a ratio to terms within a limit: the nearest ratio in steps of
// 1/10000, optionally never below or never above the given one.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "zcl/geometry.h"

namespace {

constexpr DWORD pack(uint64_t num, uint64_t den) {
  return static_cast<DWORD>((num & 0xFFFF) << 16 | (den & 0xFFFF));
}

// Error = target - candidate key; a positive error is a candidate below the
// target.
constexpr bool on_allowed_side(int64_t error, LONG direction) {
  return direction > 0 ? error <= 0 : direction < 0 ? error >= 0 : true;
}

constexpr int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

ZCLAPI DWORD ZCLAdjustRatio(UINT numerator, UINT denominator, UINT limit, LONG direction) {
  const uint64_t a = numerator;
  const uint64_t b = denominator;
  // A packed ratio holds 16-bit terms; a larger limit would also make the
  // search below run for billions of rounds.
  const uint64_t n = std::min<UINT>(limit, 0xFFFF);

  if (a == 0) return b != 0 ? pack(1, n) : pack(1, 1);
  if (b == 0) return pack(n, 1);
  if (a <= n && b <= n) return pack(a, b);
  // Compared in 64 bits so that wide rectangles do not wrap.
  if (a >= b * n) return pack(n, 1);
  if (a * n <= b) return pack(1, n);

  // Here 1/n < a/b < n/1, so target < 10000 * 65535.
  const int64_t target = static_cast<int64_t>(a * 10000 / b);
  // 1/1 is the first candidate, but only when it lies on the side the
  // caller allows: a fit must never come out larger than asked for.
  uint64_t best_num = 1;
  uint64_t best_den = 1;
  int64_t best_error = on_allowed_side(target - 10000, direction) ? magnitude(target - 10000)
                                                                  : std::numeric_limits<int64_t>::max();
  for (uint64_t i = 1; i <= n && best_error != 0; ++i) {
    // The denominator nearest i / (a/b) is e / 10000; try a few around it.
    const uint64_t e = target != 0 ? i * 100000000 / static_cast<uint64_t>(target)
                                   : std::numeric_limits<uint64_t>::max();
    const uint64_t first = e >= 30000 ? std::min((e - 20000) / 10000, n) : 1;
    const uint64_t last = std::min(first + 4, n);
    for (uint64_t j = first; j <= last; ++j) {
      const int64_t error = target - static_cast<int64_t>(i * 10000 / j);
      if (!on_allowed_side(error, direction)) continue;
      if (magnitude(error) < best_error) {
        best_error = magnitude(error);
        best_num = i;
        best_den = j;
      }
    }
  }
  return pack(best_num, best_den);
}

ZCLAPI ZERR ZCLAdjustScaleFactors(ZCLScaleFactors* factors) {
  if (factors == nullptr) return ZERR_NULL_POINTER;
  const ZCLScaleFactors f = *factors;
  const auto out_of_range = [](BYTE term) { return term == 0 || term > 32; };
  if (out_of_range(f.xNum) || out_of_range(f.xDen) || out_of_range(f.yNum) || out_of_range(f.yDen)) {
    const DWORD x = ZCLAdjustRatio(f.xNum, f.xDen, 32, 0);
    const DWORD y = ZCLAdjustRatio(f.yNum, f.yDen, 32, 0);
    *factors = {static_cast<BYTE>(ZCL_RATIO_NUM(x)), static_cast<BYTE>(ZCL_RATIO_DEN(x)),
                static_cast<BYTE>(ZCL_RATIO_NUM(y)), static_cast<BYTE>(ZCL_RATIO_DEN(y))};
  }
  return ZERR_OK;
}
