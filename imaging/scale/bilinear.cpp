// The bilinear scalers of 8-bit gray, 8-bit palette and 24-bit colour
// images.

#include <cstring>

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
  const Rows rows = rows_of(*image);
  each_row(*image, destination, step, span, w, [&](const LinePair& lp, BYTE* out) {
    const uint8_t* up = rows[lp.upper];
    const uint8_t* down = rows[lp.lower];
    const uint32_t wd = lp.weight, wu = uint32_t(kOne) - lp.weight;
    auto column = [&](int64_t x) {
      Blend<C> v;
      for (int c = 0; c < C; ++c) v[c] = up[x * C + c] * wu + down[x * C + c] * wd;
      return v;
    };
    walk_line<C>(w, image->nWidth, span.columns, ratios.reducing(), column, [&](DWORD i, const Blend<C>& v) {
      for (int c = 0; c < C; ++c) out[size_t{i} * C + c] = static_cast<BYTE>(v[c]);
    });
  });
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
