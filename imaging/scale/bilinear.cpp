// The bilinear scalers of 8-bit gray, 8-bit palette and 24-bit colour
// images.

#include <immintrin.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "scale/scale_setup.h"

namespace imglib::scale {
namespace {

using Rows = const uint8_t* const*;

Rows rows_of(const IPLImage& image) { return reinterpret_cast<Rows>(image.lines.table()); }

// Equal ratios: each row a copy of the source pixels from the rounded start.
void copy_rows(const IPLImage& image, BYTE* destination, LONG step, const Span& span, const Walk& w, size_t bytes) {
  const Rows rows = rows_of(image);
  const int64_t x = rounded(w.xs), y = rounded(w.ys);
  for (DWORD r = 0; r < span.rows; ++r) {
    std::memcpy(destination, rows[y + r] + x * int64_t(bytes), size_t{span.columns} * bytes);
    destination += step;
  }
}

// Every produced row: row(pair, out) writes one destination line.
template <class Row>
void each_row(const IPLImage& image, BYTE* destination, LONG step, const Span& span, const Walk& w, Row row) {
  for (DWORD r = 0; r < span.rows; ++r) {
    const int64_t y = w.y0 + int64_t{r} * w.vstep;
    if (y < 0) continue;
    row(lines_at(y, image.nHeight), destination);
    destination += step;
  }
}

// The vertical mix of two horizontally mixed lines, scaled down to bytes.
// Also built for the processor's wider vectors, taken when it has them (the
// base instruction set makes its 32-bit products only two at a time).
inline void vertical_mix(const uint32_t* up, const uint32_t* down, uint32_t wu, uint32_t wd, BYTE* out, size_t n) {
  for (size_t k = 0; k < n; ++k) out[k] = static_cast<BYTE>((up[k] * wu + down[k] * wd) >> (2 * kFractionBits));
}
void vertical_plain(const uint32_t* up, const uint32_t* down, uint32_t wu, uint32_t wd, BYTE* out, size_t n) {
  vertical_mix(up, down, wu, wd, out, n);
}
__attribute__((target("avx2"))) void vertical_avx2(const uint32_t* up, const uint32_t* down, uint32_t wu,
                                                    uint32_t wd, BYTE* out, size_t n) {
  vertical_mix(up, down, wu, wd, out, n);
}
void vertical(const uint32_t* up, const uint32_t* down, uint32_t wu, uint32_t wd, BYTE* out, size_t n) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  (avx2 ? vertical_avx2 : vertical_plain)(up, down, wu, wd, out, n);
}

// A source line mixed along the destination line: for each destination
// pixel and channel left x (kOne - f) + right x f, not yet scaled down.
template <int C>
void horizontal(const uint8_t* src, const LineSteps& s, size_t from, uint32_t* out) {
  const size_t count = s.frac.size();
  for (size_t i = from; i < count; ++i) {
    const uint8_t* a = src + size_t{s.left[i]} * C;
    const uint8_t* b = src + size_t{s.right[i]} * C;
    const uint32_t f = s.frac[i], g = uint32_t(kOne) - f;
    for (int c = 0; c < C; ++c) out[i * C + c] = a[c] * g + b[c] * f;
  }
}

// horizontal<3> for eight pixels at a time with the wider vectors, over the
// first `count` pixels, all of whose columns are followed by another (each
// 4-byte read of a pixel stays on the line). Returns the pixels done.
__attribute__((target("avx2"))) size_t horizontal_3_avx2(const uint8_t* src, size_t line_bytes, const LineSteps& s,
                                                         size_t count, uint32_t* out) {
  const __m256i one = _mm256_set1_epi32(int(kOne)), low = _mm256_set1_epi32(0xFF), third = _mm256_set1_epi32(0xFF0000);
  // Output lanes of pixels 0-7 laid out as blue, green, red each: the pixel
  // each lane of the three stores takes.
  const __m256i pick[3] = {_mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2), _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                           _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)};
  const auto* base = reinterpret_cast<const int*>(src);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.left.data() + i));
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.right.data() + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.frac.data() + i));
    __m256i a, b;
    const uint32_t first = s.left[i];
    if (s.right[i + 7] - first <= 4 && size_t{first} * 3 + 16 <= line_bytes) {
      // An enlargement's eight pixels lie within 16 bytes of the line:
      // shuffle their words out of one read of them.
      const __m256i held = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t{first} * 3)));
      const __m256i start = _mm256_set1_epi32(int(first)), bytes = _mm256_set1_epi32(0x03020100);
      const __m256i spread = _mm256_set1_epi32(0x01010101);
      const __m256i at_a = _mm256_sub_epi32(l, start), at_b = _mm256_sub_epi32(r, start);
      const __m256i offset_a = _mm256_add_epi32(_mm256_add_epi32(at_a, at_a), at_a);
      const __m256i offset_b = _mm256_add_epi32(_mm256_add_epi32(at_b, at_b), at_b);
      a = _mm256_shuffle_epi8(held, _mm256_add_epi32(_mm256_mullo_epi32(offset_a, spread), bytes));
      b = _mm256_shuffle_epi8(held, _mm256_add_epi32(_mm256_mullo_epi32(offset_b, spread), bytes));
    } else {
      a = _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_add_epi32(l, l), l), 1);
      b = _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_add_epi32(r, r), r), 1);
    }
    // (kOne - f) in the low half of each lane, f in the high: one multiply
    // and add of 16-bit pairs gives left x (kOne - f) + right x f.
    const __m256i w = _mm256_or_si256(_mm256_sub_epi32(one, f), _mm256_slli_epi32(f, 16));
    const __m256i v0 = _mm256_madd_epi16(
        _mm256_or_si256(_mm256_and_si256(a, low), _mm256_slli_epi32(_mm256_and_si256(b, low), 16)), w);
    const __m256i v1 = _mm256_madd_epi16(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(a, 8), low), _mm256_and_si256(_mm256_slli_epi32(b, 8), third)),
        w);
    const __m256i v2 =
        _mm256_madd_epi16(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(a, 16), low), _mm256_and_si256(b, third)), w);
    auto* o = reinterpret_cast<__m256i*>(out + i * 3);
    // Each store takes its lanes' pixels from the three channels, then the
    // channel of each lane (blue, green, red repeating from the store's first
    // value on).
    __m256i t[3][3];
    for (int part = 0; part < 3; ++part) {
      t[part][0] = _mm256_permutevar8x32_epi32(v0, pick[part]);
      t[part][1] = _mm256_permutevar8x32_epi32(v1, pick[part]);
      t[part][2] = _mm256_permutevar8x32_epi32(v2, pick[part]);
    }
    _mm256_storeu_si256(o, _mm256_blend_epi32(_mm256_blend_epi32(t[0][0], t[0][1], 0x92), t[0][2], 0x24));
    _mm256_storeu_si256(o + 1, _mm256_blend_epi32(_mm256_blend_epi32(t[1][0], t[1][1], 0x24), t[1][2], 0x49));
    _mm256_storeu_si256(o + 2, _mm256_blend_epi32(_mm256_blend_epi32(t[2][0], t[2][1], 0x49), t[2][2], 0x92));
  }
  return i;
}

// Pixels from the first whose columns (left and right) are all followed by
// another one on a line `width` wide.
size_t followed_prefix(const LineSteps& s, int64_t width) {
  size_t n = 0;
  while (n < s.frac.size() && int64_t{s.left[n]} + 1 < width && int64_t{s.right[n]} + 1 < width) ++n;
  return n;
}

// The two source lines' horizontal mixes a destination row needs, kept from
// row to row: an enlargement reads each source line for several rows.
template <int C>
class MixedLines {
 public:
  MixedLines(const LineSteps& steps, size_t values, int64_t width)
      : steps_(steps), upper_(values), lower_(values), followed_(followed_prefix(steps, width)),
        line_bytes_(static_cast<size_t>(width) * 3) {}
  // The mixes of lines `up` and `down`, computed only when not kept.
  std::pair<const uint32_t*, const uint32_t*> get(Rows rows, DWORD up, DWORD down) {
    if (up != have_upper_ && up == have_lower_) {
      std::swap(upper_, lower_);
      std::swap(have_upper_, have_lower_);
    }
    if (up != have_upper_) {
      mix(rows[up], upper_.data());
      have_upper_ = up;
    }
    if (down == up) return {upper_.data(), upper_.data()};
    if (down != have_lower_) {
      mix(rows[down], lower_.data());
      have_lower_ = down;
    }
    return {upper_.data(), lower_.data()};
  }

 private:
  void mix(const uint8_t* src, uint32_t* out) const {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const size_t done = C == 3 && avx2 ? horizontal_3_avx2(src, line_bytes_, steps_, followed_, out) : 0;
    horizontal<C>(src, steps_, done, out);
  }

  static constexpr int64_t kNone = -1;
  const LineSteps& steps_;
  std::vector<uint32_t> upper_, lower_;
  int64_t have_upper_ = kNone, have_lower_ = kNone;
  size_t followed_;
  size_t line_bytes_;
};

template <int C>
ZERR scale_bytes(HIPLIMAGE handle, BYTE* destination, LONG step, const RECT* rect, const Ratios& ratios) {
  IPLImage* image = nullptr;
  Span span{};
  if (ZERR status = open_args(handle, destination, rect, ratios, image, span)) return status;
  if (span.columns == 0 || span.rows == 0) return ZERR_OK;
  if (ZERR status = check_byte_rows(*image, C)) return status;
  const Walk w = walk_of(span, ratios, C == 3 ? -0.5f : 0.0f);
  if (ratios.unscaled()) {
    copy_rows(*image, destination, step, span, w, C);
    return ZERR_OK;
  }
  // The horizontal mix first and the vertical one after it give the same
  // integers as the other way round (nothing is rounded in between), and
  // a source line's horizontal mix serves every row that reads the line.
  const Rows rows = rows_of(*image);
  try {
    const LineSteps steps = steps_of(w, image->nWidth, span.columns, ratios.reducing());
    const size_t values = size_t{span.columns} * C;
    MixedLines<C> lines(steps, values, image->nWidth);
    each_row(*image, destination, step, span, w, [&](const LinePair& lp, BYTE* out) {
      const auto [up, down] = lines.get(rows, lp.upper, lp.lower);
      const uint32_t wd = lp.weight, wu = uint32_t(kOne) - lp.weight;
      vertical(up, down, wu, wd, out, values);
    });
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

ZERR scale_palette(HIPLIMAGE handle, BYTE* destination, LONG step, const RECT* rect, const Ratios& ratios,
                   const BYTE* palette, const IPLSortedColor* sorted) {
  if (palette == nullptr || sorted == nullptr) return ZERR_BAD_PARAM;
  IPLImage* image = nullptr;
  Span span{};
  if (ZERR status = open_args(handle, destination, rect, ratios, image, span)) return status;
  if (span.columns == 0 || span.rows == 0) return ZERR_OK;
  if (ZERR status = check_byte_rows(*image, 1)) return status;
  const Walk w = walk_of(span, ratios, 0.0f);
  if (ratios.unscaled()) {
    copy_rows(*image, destination, step, span, w, 1);
    return ZERR_OK;
  }
  const Rows rows = rows_of(*image);
  each_row(*image, destination, step, span, w, [&](const LinePair& lp, BYTE* out) {
    const uint8_t* up = rows[lp.upper];
    const uint8_t* down = rows[lp.lower];
    const uint32_t wd = lp.weight, wu = uint32_t(kOne) - lp.weight;
    auto column = [&](int64_t x) {
      const BYTE* a = palette + size_t{up[x]} * 4;
      const BYTE* b = palette + size_t{down[x]} * 4;
      return Blend<3>{a[0] * wu + b[0] * wd, a[1] * wu + b[1] * wd, a[2] * wu + b[2] * wd};
    };
    walk_line<3>(w, image->nWidth, span.columns, ratios.reducing(), column, [&](DWORD i, const Blend<3>& v) {
      out[i] = nearest_colour(sorted, int(v[0]), int(v[1]), int(v[2]));
    });
  });
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::scale

using namespace imglib::scale;

ZEXPORT ZERR WINAPI IPLScale8BitBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                         DWORD hM, DWORD vN, DWORD vM) {
  return scale_bytes<1>(image, destination, step, rect, {hN, hM, vN, vM});
}

ZEXPORT ZERR WINAPI IPLScale24BitBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                          DWORD hM, DWORD vN, DWORD vM) {
  return scale_bytes<3>(image, destination, step, rect, {hN, hM, vN, vM});
}

ZEXPORT ZERR WINAPI IPLScale8BitColorBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect,
                                              DWORD hN, DWORD hM, DWORD vN, DWORD vM, const BYTE* palette,
                                              const IPLSortedColor* sorted) {
  return scale_palette(image, destination, step, rect, {hN, hM, vN, vM}, palette, sorted);
}
