#pragma once
// The BMP file layout the BMP filter reads and writes: BITMAPFILEHEADER,
// BITMAPINFOHEADER (or a later, longer one when reading), the colour table
// and uncompressed rows of 1, 8 or 24 bits, each padded to 4 bytes.

#include <array>
#include <cstdint>
#include <vector>

#include "filter_file.h"
#include "zerr.h"

namespace zflt::bmp {

struct Layout {
  uint32_t width = 0;
  uint32_t height = 0;
  bool top_down = false;
  uint16_t bits = 0;  // per pixel: 1, 8 or 24
  uint32_t stride = 0;
  uint64_t pixels = 0;  // offset of the first row in the file
  uint32_t colours = 0;
  std::array<uint8_t, 1024> palette{};  // red, green, blue, 0
  uint32_t x_dpi = 0;
  uint32_t y_dpi = 0;
};

// Bytes of one stored row: whole 32-bit words.
constexpr uint32_t row_stride(uint32_t width, uint32_t bits) {
  return static_cast<uint32_t>((uint64_t{width} * bits + 31) / 32 * 4);
}

// Reads and checks the headers of a BMP file: -14 for a header that is cut
// or lies (sizes, offsets or rows beyond the file, sides of 0 or above
// 65535), -147 for other bit counts, -32395 for compressed rows, -12 when
// the file cannot be read.
ZERR read_layout(const File& file, Layout* layout);

// The headers and colour table of a bottom-up BMP of this layout.
std::vector<uint8_t> header_bytes(const Layout& layout);

}  // namespace zflt::bmp
