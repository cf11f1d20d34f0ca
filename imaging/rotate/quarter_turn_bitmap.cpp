// A clockwise quarter turn of a packed bitmap of 8-bit or 24-bit pixels:
// result line x, column H - 1 - y takes source pixel (x, y). The page is
// turned in tiles of a few source rows by 256 columns: each source row is
// read along the tile, and each result row takes the tile's pixels as one
// short run, so reads and writes both stay in the cache.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rotate/rotate.h"

namespace imglib::rotate {
namespace {

constexpr DWORD kTileColumns = 256;

// The rows of a packed bitmap: they lie at equal distances in one block.
struct Rows {
  std::byte* first;
  ptrdiff_t stride;
  std::byte* row(DWORD y) const { return first + ptrdiff_t(y) * stride; }
};

Rows rows_of(const ImageLines& lines, DWORD height) {
  const auto* table = reinterpret_cast<std::byte* const*>(lines.table());
  return {table[0], height > 1 ? table[1] - table[0] : 0};
}

// Source rows y1 - 1 down to y0, columns x0 to x1. A 24-bit pixel moves as
// one 4-byte word whose last byte the pixel of the next source row up then
// overwrites; the tile's top row, and a pixel whose word would reach past
// its source row, move as 3 bytes.
template <size_t Bytes>
void turn_tile(const Rows& from, const Rows& to, DWORD height, DWORD pitch, DWORD x0, DWORD x1, DWORD y0, DWORD y1) {
  for (DWORD y = y1; y-- > y0;) {
    const std::byte* in = from.row(y) + size_t{x0} * Bytes;
    std::byte* out = to.row(x0) + size_t{height - 1 - y} * Bytes;
    DWORD x = x0;
    if constexpr (Bytes == 3) {
      if (y != y0) {
        const DWORD words = std::min(x1, pitch >= 4 ? (pitch - 4) / 3 + 1 : 0);
        for (; x < words; ++x, in += 3, out += to.stride) {
          uint32_t v;
          std::memcpy(&v, in, 4);
          std::memcpy(out, &v, 4);
        }
      }
    }
    for (; x < x1; ++x, in += Bytes, out += to.stride) std::memcpy(out, in, Bytes);
  }
}

template <size_t Bytes>
void turn(const IPLImage& source, const ImageLines& out) {
  constexpr DWORD kTileRows = Bytes == 3 ? 16 : 64;
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  const Rows from = rows_of(source.lines, height);
  const Rows to = rows_of(out, width);
  for (DWORD y0 = 0; y0 < height; y0 += kTileRows) {
    const DWORD y1 = std::min(height, y0 + kTileRows);
    for (DWORD x0 = 0; x0 < width; x0 += kTileColumns)
      turn_tile<Bytes>(from, to, height, source.nPitch, x0, std::min(width, x0 + kTileColumns), y0, y1);
  }
}

}  // namespace

ZERR quarter_turn_bitmap(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  ImageLines lines;
  if (ZERR status = ImageLines::make(shape, lines)) return status;
  if (source.uSamplesPerPixel == 3) {
    turn<3>(source, lines);
  } else {
    turn<1>(source, lines);
  }
  // Every row now holds its pixels: count them as stored.
  for (DWORD row = 0; row < shape.height; ++row) {
    if (ZERR status = lines.append(nullptr, 0)) return status;
  }
  out = std::move(lines);
  return ZERR_OK;
}

}  // namespace imglib::rotate
