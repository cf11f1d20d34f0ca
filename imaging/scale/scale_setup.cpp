// Argument checks and fixed-point set-up of the scalers.

#include "scale/scale_setup.h"

namespace imglib::scale {
namespace {

// ceil(size x m / n): the scaled size of a side.
uint64_t scaled(DWORD size, DWORD n, DWORD m) { return (uint64_t{size} * m + n - 1) / n; }

}  // namespace

// The order matters: zero terms are refused before scaled() divides by them, and negative edges
// before the casts to unsigned. The limit is the scaled size rounded up, so a width of 101 at N =
// 2, M = 1 allows right up to 51. An empty rectangle passes.
ZERR check_span(const IPLImage& image, const RECT& rect, const Ratios& r, Span& out) {
  if (r.hN == 0 || r.hM == 0 || r.vN == 0 || r.vM == 0) return ZERR_BAD_PARAM;
  if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top) return ZERR_BAD_PARAM;
  if (uint64_t(rect.right) > scaled(image.nWidth, r.hN, r.hM)) return ZERR_BAD_PARAM;
  if (uint64_t(rect.bottom) > scaled(image.nHeight, r.vN, r.vM)) return ZERR_BAD_PARAM;
  out = {rect.left, rect.top, static_cast<DWORD>(rect.right - rect.left), static_cast<DWORD>(rect.bottom - rect.top)};
  return ZERR_OK;
}

ZERR open_args(HIPLIMAGE handle, const BYTE* destination, const RECT* rect, const Ratios& r, IPLImage*& image,
               Span& span) {
  if (destination == nullptr || rect == nullptr) return ZERR_BAD_PARAM;
  if (r.hN == 0 || r.hM == 0 || r.vN == 0 || r.vM == 0) return ZERR_BAD_PARAM;
  if (handle == 0) return ZERR_BAD_PARAM;
  ZERR status = ZERR_OK;
  image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  if (ZERR s = check_span(*image, *rect, r, span)) return s;
  // An empty rectangle needs no pixels, so an image without lines is accepted for it.
  if (span.columns != 0 && span.rows != 0 && !image->lines.exists()) return ZERR_NOT_FOUND;
  return ZERR_OK;
}

// Packed DIB data pass as soon as they exist; in other formats every line must be present.
ZERR check_byte_rows(const IPLImage& image, DWORD samples) {
  if (image.uBitsPerSample != 8) return ZERR_BAD_BITS;
  if (image.uSamplesPerPixel != samples) return ZERR_BAD_SAMPLES;
  const ImageLines& lines = image.lines;
  if (!lines.exists() || (lines.format() != ZGCOMPPACKDIB && !lines.complete())) return ZERR_NOT_FOUND;
  return ZERR_OK;
}

// Follows walk_line step for step, including the step taken before the first pixel, so the two
// must change together. The width must be at least 1 for the clamp to have a valid range.
LineSteps steps_of(const Walk& w, int64_t width, DWORD count, bool reducing) {
  LineSteps s;
  s.left.resize(count);
  s.right.resize(count);
  s.frac.resize(count);
  const auto clamp = [&](int64_t x) { return static_cast<uint32_t>(std::clamp<int64_t>(x, 0, width - 1)); };
  LineStep at(w, reducing);
  uint32_t left = clamp(at.xl), right = clamp(at.xr);
  const auto last = static_cast<uint32_t>(width - 1);
  for (DWORD i = 0; i < count; ++i) {
    if (at.next(w.hstep)) {
      left = right;
      right = clamp(at.xr);
    }
    // Tests the unclamped column, as the clamped one never exceeds the last. With width 4, a cell
    // between columns 3 and 4 yields 3, 3 and weight 0.
    const bool beyond = at.xr > width - 1;
    s.left[i] = beyond ? last : left;
    s.right[i] = beyond ? last : right;
    s.frac[i] = beyond ? 0 : at.frac();
  }
  return s;
}

// The ratio terms must already be checked as nonzero. For hN = 1, hM = 2, left = 3 and no shift,
// hstep is 1024, xs is 1.5 and x0 is 3072.
Walk walk_of(const Span& span, const Ratios& r, float x_shift) {
  Walk w{};
  w.hstep = rounded(double(kOne) * r.hN / r.hM);
  w.vstep = rounded(double(kOne) * r.vN / r.vM);
  w.xs = static_cast<float>(double(span.left) * r.hN / r.hM + x_shift);
  w.ys = static_cast<float>(double(span.top) * r.vN / r.vM);
  w.x0 = static_cast<int64_t>(double(kOne) * w.xs);
  w.y0 = static_cast<int64_t>(double(kOne) * w.ys);
  return w;
}

}  // namespace imglib::scale
