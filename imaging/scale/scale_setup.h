#pragma once
// What the scalers share: the checks of their arguments, the fixed-point
// steps and starts, the source seen as rows of bytes or bits, and the
// bilinear walk along a destination line.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/image_object.h"
#include "ipl/scale_view.h"

namespace imglib::scale {

inline constexpr int kFractionBits = 11;
inline constexpr int64_t kOne = int64_t{1} << kFractionBits;  // one source pixel

struct Ratios {
  DWORD hN, hM, vN, vM;
  bool unscaled() const { return hN == hM && vN == vM; }
  bool reducing() const { return hN > hM; }
};

// The rectangle, checked: 0 <= left <= right and 0 <= top <= bottom within
// the scaled image.
struct Span {
  LONG left, top;
  DWORD columns, rows;
};

// -24 for a zero ratio term or a rectangle outside the scaled image.
ZERR check_span(const IPLImage& image, const RECT& rect, const Ratios& r, Span& out);

// The live image and the checked arguments, or -24 / -16.
ZERR open_args(HIPLIMAGE handle, const BYTE* destination, const RECT* rect, const Ratios& r, IPLImage*& image,
               Span& span);

// Whether the image holds every row as bytes of `samples` 8-bit samples
// (-147, -148, -7 otherwise).
ZERR check_byte_rows(const IPLImage& image, DWORD samples);

// Steps and starts in 1/2048 pixel: the steps rounded, the starts taken
// from the rectangle's corner in single precision (shifted by `x_shift`
// source pixels) and truncated.
struct Walk {
  int64_t hstep, vstep, x0, y0;
  float xs, ys;
};
Walk walk_of(const Span& span, const Ratios& r, float x_shift);

// round() of the scalers: add 0.5, truncate.
inline int64_t rounded(double v) { return static_cast<int64_t>(v + 0.5); }

inline int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

template <int C>
using Blend = std::array<uint32_t, C>;

// Where a destination line stands in the source, pixel by pixel: the cell
// between source columns xl and xr = xl + 1 that holds x, whose left edge is
// p and right edge q.
struct LineStep {
  int64_t x, xl, xr, p, q;
  bool reducing;
  LineStep(const Walk& w, bool reduce)
      : x(w.x0), xl(floor_div(w.x0, kOne)), xr(xl + 1), p(xl * kOne), q(p + kOne), reducing(reduce) {}
  // Steps to the next destination pixel; true when it left the cell. A
  // reduction may pass several cells: the left value is then still the
  // right one of the cell left behind.
  bool next(int64_t hstep) {
    x += hstep;
    if (x < q) return false;
    const int64_t k = !reducing || x - q < kOne ? 1 : (x - q) / kOne + 1;
    xl += k, xr += k, p += kOne * k, q += kOne * k;
    return true;
  }
  uint32_t frac() const { return static_cast<uint32_t>(x - p); }
};

// One destination line: `count` pixels from x0 + hstep on; column(x) gives
// the vertical blend of source column x (0 <= x < width), put(i, value)
// takes each pixel's channels (0 to 255).
template <int C, class Column, class Put>
void walk_line(const Walk& w, int64_t width, DWORD count, bool reducing, Column column, Put put) {
  auto blend_at = [&](int64_t x) { return column(std::clamp<int64_t>(x, 0, width - 1)); };
  LineStep s(w, reducing);
  Blend<C> left = blend_at(s.xl), right = blend_at(s.xr);
  const Blend<C> last = blend_at(width - 1);
  Blend<C> out{};
  for (DWORD i = 0; i < count; ++i) {
    if (s.next(w.hstep)) {
      left = right;
      right = blend_at(s.xr);
    }
    const uint32_t frac = s.frac();
    if (s.xr > width - 1) {
      for (int c = 0; c < C; ++c) out[c] = last[c] >> kFractionBits;
    } else {
      for (int c = 0; c < C; ++c) out[c] = (left[c] * (kOne - frac) + right[c] * frac) >> (2 * kFractionBits);
    }
    put(i, out);
  }
}

// walk_line's steps, which are the same for every line of a call: for each
// destination pixel the (clamped) source columns whose values it mixes and
// the right one's weight. A pixel past the last column mixes the last
// column with itself at weight 0, which gives the value walk_line gives.
struct LineSteps {
  std::vector<uint32_t> left, right, frac;
};
LineSteps steps_of(const Walk& w, int64_t width, DWORD count, bool reducing);

// The two source lines of a destination row at line position y, and the
// weight of the lower one.
struct LinePair {
  DWORD upper, lower;
  uint32_t weight;
  bool beyond;  // the lower line lies past the last
};
inline LinePair lines_at(int64_t y, DWORD height) {
  const int64_t index = y >> kFractionBits;
  const auto weight = static_cast<uint32_t>(y & (kOne - 1));
  if (index + 1 > int64_t{height} - 1) return {height - 1, height - 1, weight, true};
  return {static_cast<DWORD>(index), static_cast<DWORD>(index + 1), weight, false};
}

// The index of the colour of `sorted` nearest to (c0, c1, c2).
BYTE nearest_colour(const IPLSortedColor* sorted, int c0, int c1, int c2);

}  // namespace imglib::scale
