// Bands of gray, palette and colour pages: nearest neighbour, or through
// the bilinear scalers.

#include "display/band_scale.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imglib::display {
namespace {

// The source byte offset of each band column, kept with the values it was
// built for: column left + i shows source column min((left + i) N / M, W - 1).
const std::vector<uint32_t>& source_columns(DisplayCache& cache, uint32_t width, uint32_t band_width, uint32_t n,
                                            uint32_t m, uint32_t left, uint32_t bytes) {
  const uint32_t key[6] = {width, band_width, n, m, left, bytes};
  if (!std::equal(key, key + 6, cache.column_key) || cache.source_columns.size() != band_width) {
    cache.source_columns.resize(band_width);
    for (uint32_t i = 0; i < band_width; ++i) {
      const uint64_t x = std::min<uint64_t>((uint64_t{left} + i) * n / m, width - 1);
      cache.source_columns[i] = static_cast<uint32_t>(x * bytes);
    }
    std::copy(key, key + 6, cache.column_key);
  }
  return cache.source_columns;
}

void copy_bytes(const uint8_t* src, uint8_t* dst, const std::vector<uint32_t>& columns) {
  for (uint32_t offset : columns) *dst++ = src[offset];
}

// Colour pixels move as 4-byte words, each overwriting the spare byte of
// the one before, two words at a time as one 8-byte store whose last two
// bytes the next pair overwrites; the last pixel, and any whose word would
// pass the end of the source line, move as 3 bytes. The columns ascend, so
// those come last.
void copy_colours(const uint8_t* src, size_t src_bytes, uint8_t* dst, const std::vector<uint32_t>& columns) {
  const size_t n = columns.size();
  if (n == 0) return;
  size_t words = n - 1;
  while (words > 0 && !(columns[words - 1] + 4 <= src_bytes)) --words;
  const auto word = [src](uint32_t offset) {
    uint32_t w;
    std::memcpy(&w, src + offset, 4);
    return uint64_t{w};
  };
  size_t i = 0;
  for (; i + 2 <= words; i += 2, dst += 6) {
    const uint64_t pair = (word(columns[i]) & 0xFFFFFF) | word(columns[i + 1]) << 24;
    std::memcpy(dst, &pair, 8);
  }
  for (; i < words; ++i, dst += 3) {
    const auto w = static_cast<uint32_t>(word(columns[i]));
    std::memcpy(dst, &w, 4);
  }
  for (; i < n; ++i, dst += 3) std::memcpy(dst, src + columns[i], 3);
}

// ceil(size x m / n): the scaled size of a side.
int64_t scaled_size(uint32_t size, uint32_t n, uint32_t m) { return (int64_t{size} * m + n - 1) / n; }

// The band through the bilinear scaler of its filter. The part of the band
// past the scaled page (a shown rectangle reaching beyond the page) is left
// as it is, as on the nearest road.
ZERR interpolate_band(const IPLImage& image, const BandScale& band, uint8_t* buffer, size_t line_bytes) {
  RECT r = band.rect;
  const LONG first = r.top;
  r.right = static_cast<LONG>(std::min<int64_t>(r.right, scaled_size(image.nWidth, band.hN, band.hM)));
  r.bottom = static_cast<LONG>(std::min<int64_t>(r.bottom, scaled_size(image.nHeight, band.vN, band.vM)));
  if (r.right <= r.left || r.bottom <= r.top) return ZERR_OK;
  const auto lines = static_cast<size_t>(band.rect.bottom - first);
  uint8_t* start = band.fill_reverse ? buffer + (lines - 1) * line_bytes : buffer;
  const LONG step = band.fill_reverse ? -static_cast<LONG>(line_bytes) : static_cast<LONG>(line_bytes);
  switch (band.filter) {
    case BandFilter::gray:
      return IPLScale8BitBilinear(band.handle, start, step, &r, band.hN, band.hM, band.vN, band.vM);
    case BandFilter::colour:
      return IPLScale24BitBilinear(band.handle, start, step, &r, band.hN, band.hM, band.vN, band.vM);
    case BandFilter::palette:
      if (band.palette == nullptr) return ZERR_BAD_PARAM;
      return IPLScale8BitColorBilinear(band.handle, start, step, &r, band.hN, band.hM, band.vN, band.vM,
                                       band.palette->entries.data(), band.palette->sorted.data());
    case BandFilter::nearest:
      break;
  }
  return ZERR_BAD_PARAM;
}

}  // namespace

void sort_palette(const BYTE* entries, SortedPalette& out) {
  std::copy(entries, entries + out.entries.size(), out.entries.begin());
  for (size_t i = 0; i < out.sorted.size(); ++i) {
    const BYTE* e = entries + i * 4;
    out.sorted[i] = IPLSortedColor{std::max({e[0], e[1], e[2]}), e[0], e[1], e[2], static_cast<DWORD>(i)};
  }
  std::stable_sort(out.sorted.begin(), out.sorted.end(),
                   [](const IPLSortedColor& a, const IPLSortedColor& b) { return a.value < b.value; });
}

ZERR scale_band(const IPLImage& image, DisplayCache& cache, const BandScale& band, uint8_t* buffer,
                size_t line_bytes) {
  const RECT& r = band.rect;
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return ZERR_BAD_PARAM;
  if (band.hN == 0 || band.hM == 0 || band.vN == 0 || band.vM == 0) return ZERR_BAD_PARAM;
  if (!image.lines.exists() || image.nWidth == 0) return ZERR_NOT_FOUND;
  const uint32_t bytes = image.uSamplesPerPixel == 3 ? 3 : 1;
  const auto width = static_cast<uint32_t>(r.right - r.left);
  const auto lines = static_cast<uint32_t>(r.bottom - r.top);
  if (size_t{width} * bytes > line_bytes) return ZERR_BAD_PARAM;
  if (band.filter != BandFilter::nearest) return interpolate_band(image, band, buffer, line_bytes);
  try {
    const auto& columns =
        source_columns(cache, image.nWidth, width, band.hN, band.hM, static_cast<uint32_t>(r.left), bytes);
    // Unscaled columns are one run of bytes.
    const bool straight = band.hN == band.hM && uint64_t{static_cast<uint32_t>(r.left)} + width <= image.nWidth;
    for (uint32_t i = 0; i < lines; ++i) {
      const uint64_t y = (uint64_t{static_cast<uint32_t>(r.top)} + i) * band.vN / band.vM;
      if (y >= image.nHeight) break;
      const auto* src = static_cast<const uint8_t*>(image.lines.line(static_cast<size_t>(y)));
      uint8_t* dst = buffer + (band.fill_reverse ? lines - 1 - i : i) * line_bytes;
      if (straight) {
        std::memcpy(dst, src + columns.front(), size_t{width} * bytes);
      } else if (bytes == 3) {
        copy_colours(src, image.nPitch, dst, columns);
      } else {
        copy_bytes(src, dst, columns);
      }
    }
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

}  // namespace imglib::display
