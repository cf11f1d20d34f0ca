// A clockwise quarter turn of a packed bitmap of 8-bit or 24-bit pixels:
// result line x, column H - 1 - y takes source pixel (x, y). The page is
// turned in square tiles that fit the first-level cache, so both the rows
// read and the rows written stay in it.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rotate/rotate.h"

namespace imglib::rotate {
namespace {

constexpr DWORD kTile = 64;

// The source rows: the first row's address and the distance between rows
// (the rows of a packed bitmap lie at equal distances in one block).
struct Rows {
  const std::byte* first;
  ptrdiff_t stride;
  const std::byte* row(DWORD y) const { return first + ptrdiff_t(y) * stride; }
};

// Result rows x0 to x1 take source rows y0 to y1 (bottom up) in columns
// x0 to x1. A 24-bit pixel moves as one 4-byte word whose last byte the
// next pixel overwrites; the segment's last pixel, and a pixel whose word
// would reach past its row, move as 3 bytes.
template <size_t Bytes>
void turn_tile(const Rows& from, std::byte* const* to, DWORD height, DWORD pitch, DWORD x0, DWORD x1, DWORD y0,
               DWORD y1) {
  for (DWORD x = x0; x < x1; ++x) {
    std::byte* out = to[x] + size_t{height - y1} * Bytes;
    const std::byte* in = from.row(y1 - 1) + size_t{x} * Bytes;
    DWORD n = y1 - y0;
    if constexpr (Bytes == 3) {
      if (size_t{x} * 3 + 4 <= pitch) {
        for (; n > 1; --n, in -= from.stride, out += 3) {
          uint32_t v;
          std::memcpy(&v, in, 4);
          std::memcpy(out, &v, 4);
        }
      }
    }
    for (; n > 0; --n, in -= from.stride, out += Bytes) std::memcpy(out, in, Bytes);
  }
}

template <size_t Bytes>
void turn(const IPLImage& source, const Rows& from, const ImageLines& out) {
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  const auto* to = reinterpret_cast<std::byte* const*>(out.table());
  for (DWORD y0 = 0; y0 < height; y0 += kTile) {
    const DWORD y1 = std::min(height, y0 + kTile);
    for (DWORD x0 = 0; x0 < width; x0 += kTile)
      turn_tile<Bytes>(from, to, height, source.nPitch, x0, std::min(width, x0 + kTile), y0, y1);
  }
}

Rows source_rows(const IPLImage& source) {
  const auto* table = reinterpret_cast<std::byte* const*>(source.lines.table());
  const ptrdiff_t stride = source.nHeight > 1 ? table[1] - table[0] : 0;
  return {table[0], stride};
}

}  // namespace

ZERR quarter_turn_bitmap(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  ImageLines lines;
  if (ZERR status = ImageLines::make(shape, lines)) return status;
  const Rows from = source_rows(source);
  if (source.uSamplesPerPixel == 3) {
    turn<3>(source, from, lines);
  } else {
    turn<1>(source, from, lines);
  }
  // Every row now holds its pixels: count them as stored.
  for (DWORD row = 0; row < shape.height; ++row) {
    if (ZERR status = lines.append(nullptr, 0)) return status;
  }
  out = std::move(lines);
  return ZERR_OK;
}

}  // namespace imglib::rotate
