// A clockwise quarter turn of a packed bitmap of 8-bit or 24-bit pixels:
// result line x, column H - 1 - y takes source pixel (x, y). The page is
// turned in square tiles that fit the first-level cache, so both the rows
// read and the rows written stay in it.

#include <algorithm>
#include <cstring>

#include "rotate/rotate.h"

namespace imglib::rotate {
namespace {

constexpr DWORD kTile = 64;

template <size_t Bytes>
void turn_tile(std::byte* const* from, std::byte* const* to, DWORD height, DWORD x0, DWORD x1, DWORD y0, DWORD y1) {
  for (DWORD x = x0; x < x1; ++x) {
    std::byte* out = to[x] + size_t{height - y1} * Bytes;
    for (DWORD y = y1; y-- > y0;) {
      std::memcpy(out, from[y] + size_t{x} * Bytes, Bytes);
      out += Bytes;
    }
  }
}

template <size_t Bytes>
void turn(const IPLImage& source, const ImageLines& out) {
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  const auto* from = reinterpret_cast<std::byte* const*>(source.lines.table());
  const auto* to = reinterpret_cast<std::byte* const*>(out.table());
  for (DWORD y0 = 0; y0 < height; y0 += kTile) {
    const DWORD y1 = std::min(height, y0 + kTile);
    for (DWORD x0 = 0; x0 < width; x0 += kTile) turn_tile<Bytes>(from, to, height, x0, std::min(width, x0 + kTile), y0, y1);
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
