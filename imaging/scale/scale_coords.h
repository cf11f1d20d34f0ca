#pragma once
// Single coordinates through N/M factors (signed 32-bit, truncating), as the
// display maps its rectangles. A zero divisor gives -32378 and leaves `out`.

#include "win/types.h"
#include "zerr.h"

namespace imglib::scale {

inline constexpr ZERR kBadScale = -32378;  // "Invalid scale factors supplied"

// x in source pixels to output pixels: floor(x x M / N); with `end`, the
// last output pixel that source pixel x covers, ((x + 1) x M - 1) / N.
constexpr ZERR to_scaled(LONG x, LONG m, LONG n, LONG& out, bool end) {
  if (n == 0) return kBadScale;
  const int64_t v = end ? ((int64_t{x} + 1) * m - 1) / n : int64_t{x} * m / n;
  out = static_cast<LONG>(v);
  return ZERR_OK;
}

// x in output pixels back to source pixels: x x M / N, rounded up with `end`.
constexpr ZERR from_scaled(LONG x, LONG n, LONG m, LONG& out, bool end) {
  if (n == 0) return kBadScale;
  const int64_t v = end ? (int64_t{x} * m + n - 1) / n : int64_t{x} * m / n;
  out = static_cast<LONG>(v);
  return ZERR_OK;
}

}  // namespace imglib::scale
