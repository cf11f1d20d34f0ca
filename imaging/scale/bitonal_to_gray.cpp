// Bitonal images shown as 8-bit gray: enlarged by bilinear blending of
// black and white, or reduced by the white share of each pixel's footprint.

#include <cstring>
#include <vector>

#include "core/lib_block.h"
#include "scale/scale_setup.h"

namespace imglib::scale {
namespace {

constexpr uint32_t kWhite = 255;

// The raw bitonal page, read straight or turned by 180 degrees.
struct BitPage {
  const uint8_t* const* rows;
  DWORD width, height;
  bool mirror;

  bool black(DWORD x, DWORD y) const {
    if (mirror) x = width - 1 - x, y = height - 1 - y;
    return (rows[y][x >> 3] >> (7 - (x & 7))) & 1;
  }
  uint32_t value(DWORD x, DWORD y) const { return black(x, y) ? 0 : kWhite; }
};

ZERR bit_page(HIPLIMAGE handle, BYTE* destination, const RECT* rect, const Ratios& r, DWORD mirror, BitPage& page,
              Span& span) {
  IPLImage* image = nullptr;
  if (ZERR status = open_args(handle, destination, rect, r, image, span)) return status;
  if (image->uBitsPerSample != 1) return ZERR_BAD_BITS;
  if (!image->lines.exists()) return ZERR_NOT_FOUND;
  if (ZERR status = convert_image(*image, ZGCOMPRAW)) return status;
  if (!image->lines.complete()) {
    if (ZERR status = image->lines.finish()) return status;
  }
  page = {reinterpret_cast<const uint8_t* const*>(image->lines.table()), image->nWidth, image->nHeight, mirror != 0};
  return ZERR_OK;
}

// Blends 128 to 163 stay; darker ones are black, lighter ones white.
BYTE zoom_level(uint32_t v) { return v <= 127 ? 0 : v >= 164 ? 255 : static_cast<BYTE>(v); }

ZERR zoom_up(HIPLIMAGE handle, BYTE* destination, LONG step, const RECT* rect, const Ratios& r, DWORD mirror) {
  if (r.hN != 0 && r.hM != 0 && r.hN > r.hM) return ZERR_BAD_PARAM;
  BitPage page{};
  Span span{};
  if (ZERR status = bit_page(handle, destination, rect, r, mirror, page, span)) return status;
  const Walk w = walk_of(span, r, 0.0f);
  if (r.unscaled()) {
    const int64_t x0 = rounded(w.xs), y0 = rounded(w.ys);
    for (DWORD row = 0; row < span.rows; ++row, destination += step) {
      for (DWORD i = 0; i < span.columns; ++i) destination[i] = static_cast<BYTE>(page.value(DWORD(x0 + i), DWORD(y0 + row)));
    }
    return ZERR_OK;
  }
  const BYTE* previous = nullptr;
  for (DWORD row = 0; row < span.rows; ++row) {
    const int64_t y = w.y0 + int64_t{row + 1} * w.vstep;  // one step in
    if (y < 0) continue;
    const LinePair lp = lines_at(y, page.height);
    if (lp.beyond && page.mirror) {
      std::memset(destination, kWhite, span.columns);  // the line above the first
    } else if (lp.beyond) {
      if (previous == nullptr) continue;  // nothing to repeat yet
      std::memmove(destination, previous, span.columns);
    } else {
      const uint32_t wd = lp.weight, wu = uint32_t(kOne) - lp.weight;
      auto column = [&](int64_t x) {
        return Blend<1>{page.value(DWORD(x), lp.upper) * wu + page.value(DWORD(x), lp.lower) * wd};
      };
      walk_line<1>(w, page.width, span.columns, false, column,
                   [&](DWORD i, const Blend<1>& v) { destination[i] = zoom_level(v[0]); });
    }
    previous = destination;
    destination += step;
  }
  return ZERR_OK;
}

// Reduction: each destination pixel covers a square of F = 1024 x hN / hM
// (in 1/1024 source pixel) from its mapped corner; the white weight of the
// source pixels under it, each counted by the part covered, is divided by
// trunc(F x F / 255). Whites are counted per line through running sums, so
// a footprint costs its lines, not its pixels.
class Footprints {
 public:
  Footprints(const BitPage& page, LibBlock& whites) : page_(page), whites_(whites.as<uint32_t>()) {}

  // Running white counts of line y: whites_[x] whites before column x.
  void load(DWORD y) {
    whites_[0] = 0;
    for (DWORD x = 0; x < page_.width; ++x) whites_[x + 1] = whites_[x] + (page_.black(x, y) ? 0 : 1);
  }

  // White weight (in 1/1024 pixel) of [a, b) of the loaded line; what lies
  // right of the last column is white.
  uint64_t white(int64_t a, int64_t b) const {
    uint64_t sum = 0;
    const int64_t width = int64_t{page_.width} * 1024;
    if (b > width) sum += uint64_t(b - std::max(a, width)), b = width;
    if (a < 0) sum += uint64_t(std::min<int64_t>(b, 0) - a), a = 0;
    if (a >= b) return sum;
    const int64_t first = a / 1024, last = (b - 1) / 1024;
    if (first == last) return sum + uint64_t(b - a) * pixel_white(first);
    sum += uint64_t((first + 1) * 1024 - a) * pixel_white(first);
    sum += uint64_t(b - last * 1024) * pixel_white(last);
    sum += uint64_t(whites_[last] - whites_[first + 1]) * 1024;
    return sum;
  }

 private:
  uint32_t pixel_white(int64_t x) const { return whites_[x + 1] - whites_[x]; }
  const BitPage& page_;
  uint32_t* whites_;
};

ZERR interpolate(HIPLIMAGE handle, BYTE* destination, LONG step, const RECT* rect, const Ratios& r, DWORD mirror) {
  if (r.hN != 0 && r.hM != 0 && r.hN <= r.hM) return ZERR_BAD_PARAM;
  BitPage page{};
  Span span{};
  if (ZERR status = bit_page(handle, destination, rect, r, mirror, page, span)) return status;
  const float ratio = static_cast<float>(double(r.hN) / r.hM);
  const double f = 1024.0 * ratio;
  const int64_t side = static_cast<int64_t>(f);
  const int64_t advance = rounded(f), line_advance = rounded(1024.0 * r.vN / r.vM);
  const uint64_t divisor = std::max<uint64_t>(1, static_cast<uint64_t>(f * f / 255.0));
  const int64_t x_start = static_cast<int64_t>(span.left * f), y_start = static_cast<int64_t>(span.top * f);
  LibBlock whites;
  if (ZERR status = LibBlock::make((uint64_t{page.width} + 1) * sizeof(uint32_t), whites)) return status;
  std::vector<uint64_t> sums(span.columns);
  Footprints lines(page, whites);
  for (DWORD row = 0; row < span.rows; ++row, destination += step) {
    const int64_t top = y_start + int64_t{row} * line_advance, bottom = top + side;
    std::fill(sums.begin(), sums.end(), 0);
    for (int64_t y = top / 1024; y * 1024 < bottom; ++y) {
      const int64_t covered = std::min(bottom, (y + 1) * 1024) - std::max(top, y * 1024);
      if (y >= page.height) {  // below the page: white
        for (auto& s : sums) s += uint64_t(covered) * uint64_t(side);
        continue;
      }
      lines.load(DWORD(y));
      for (DWORD i = 0; i < span.columns; ++i) {
        const int64_t a = x_start + int64_t{i} * advance;
        sums[i] += uint64_t(covered) * lines.white(a, a + side);
      }
    }
    for (DWORD i = 0; i < span.columns; ++i) {
      destination[i] = static_cast<BYTE>(std::min<uint64_t>(255, sums[i] / divisor));
    }
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::scale

using namespace imglib::scale;

ZEXPORT ZERR WINAPI IPLScaleToGrayInterpolate(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect,
                                              DWORD hN, DWORD hM, DWORD vN, DWORD vM, DWORD mirror) {
  return interpolate(image, destination, step, rect, {hN, hM, vN, vM}, mirror);
}

ZEXPORT ZERR WINAPI IPLScaleToGrayZoomUp(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                         DWORD hM, DWORD vN, DWORD vM, DWORD mirror) {
  return zoom_up(image, destination, step, rect, {hN, hM, vN, vM}, mirror);
}
