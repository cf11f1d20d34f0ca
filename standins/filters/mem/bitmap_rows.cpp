/*
 * Has GDI convert a device bitmap, up to 64 rows at a time, into a 1-bit DIB held in band_. After
 * a successful open(), row() serves lines from that band and calls read_band() only for a row
 * outside it. The colour table that comes with a band decides whether its bits are inverted on the
 * way out.
 */
#include "bitmap_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "filter_kit.h"
#include "window_calls.h"

namespace zflt::mem {
namespace {

constexpr DWORD kBandRows = 64;

struct MonoDib {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
};

int brightness(const RGBQUAD& q) { return q.rgbRed + q.rgbGreen + q.rgbBlue; }

}  // namespace

void mark_white_past(uint8_t* row, DWORD width, size_t bytes, uint8_t white) {
  const size_t full = width / 8;
  if (full >= bytes) return;
  // For width 10 the shift gives 0x3FC0, cut to 0xC0: the top two pixels stay. A width divisible
  // by 8 gives 0, so the whole byte turns white.
  const auto kept = static_cast<uint8_t>(0xFF00u >> (width % 8));  // the row's own pixels of its last byte
  row[full] = static_cast<uint8_t>((row[full] & kept) | (white & ~kept));
  for (size_t i = full + 1; i < bytes; ++i) row[i] = white;
}

BitmapRows::~BitmapRows() {
  if (dc_ != 0) ui::DeleteDC(dc_);
}

ZERR BitmapRows::open(HBITMAP bitmap) {
  BITMAP record{};
  if (ui::GetObjectA(bitmap, sizeof record, &record) == 0 || record.bmBitsPixel != 1) return kBitsUnsupported;
  if (record.bmWidth <= 0 || record.bmHeight <= 0) return ZERR_BAD_PARAM;
  bitmap_ = bitmap;
  width_ = static_cast<DWORD>(record.bmWidth);
  height_ = static_cast<DWORD>(record.bmHeight);
  stride_ = (size_t{width_} + 31) / 32 * 4;
  // Forgets the band of a bitmap opened earlier, so that row() reads afresh.
  band_rows_ = 0;
  try {
    band_.resize(stride_ * std::min(kBandRows, height_));
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  if (dc_ == 0) dc_ = ui::CreateCompatibleDC(0);
  return dc_ != 0 ? 0 : ZERR_NO_MEMORY;
}

// The band of rows holding row `y`, read as a top-down 1-bit DIB.
ZERR BitmapRows::read_band(DWORD y) {
  // Row 130 lies in the band that starts at 128; with a height of 150 that band has 22 rows.
  const DWORD top = y / kBandRows * kBandRows;
  const DWORD rows = std::min(kBandRows, height_ - top);
  MonoDib info{{sizeof(BITMAPINFOHEADER), static_cast<LONG>(width_), -static_cast<LONG>(height_), 1, 1, BI_RGB, 0, 0,
                0, 0, 0},
               {}};
  // Stays 0 when the read fails, so that row() does not serve a band that may be half overwritten.
  band_rows_ = 0;
  if (ui::GetDIBits(dc_, bitmap_, top, rows, band_.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) !=
      static_cast<int>(rows)) {
    return ZERR_READ;
  }
  flip_ = brightness(info.colours[0]) < brightness(info.colours[1]) ? 0xFF : 0;
  band_top_ = top;
  band_rows_ = rows;
  return 0;
}

ZERR BitmapRows::row(DWORD y, uint8_t* line, size_t bytes) {
  if (y >= height_) return ZERR_BAD_PARAM;
  if (band_rows_ == 0 || y < band_top_ || y >= band_top_ + band_rows_) {
    if (ZERR status = read_band(y)) return status;
  }
  const uint8_t* from = band_.data() + stride_ * (y - band_top_);
  const size_t n = std::min(stride_, bytes);
  size_t i = 0;
  if (flip_ != 0) {
    // Inverts eight bytes at a time; the loop below does the remainder, or the whole row when
    // nothing is flipped.
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, from + i, 8);
      word = ~word;
      std::memcpy(line + i, &word, 8);
    }
  }
  for (; i < n; ++i) line[i] = static_cast<uint8_t>(from[i] ^ flip_);
  std::memset(line + n, 0, bytes - n);
  mark_white_past(line, width_, bytes, 0);
  return 0;
}

}  // namespace zflt::mem
