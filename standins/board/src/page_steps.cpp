/*
 * Turns a board rotation code into clockwise quarter turns and builds the turned page by copying
 * each source pixel into a new blank page of the same format, leaving the source untouched.
 */
#include "page_steps.h"

#include <cstring>

namespace acbboard {
namespace {

// One pixel's bytes (bitonal: its bit) copied between pages.
void copy_pixel(const PageImage& from, uint32_t fx, uint32_t fy, PageImage& to, uint32_t tx, uint32_t ty) {
  if (from.bits == 1) {
    // Only black bits are written, so the target must start out white, as blank_page leaves it
    // with all bits 0.
    if ((from.data[size_t{fy} * from.stride + (fx >> 3)] >> (7 - (fx & 7))) & 1)
      to.data[size_t{ty} * to.stride + (tx >> 3)] |= uint8_t(0x80 >> (tx & 7));
    return;
  }
  const size_t n = from.samples;
  std::memcpy(to.data.data() + size_t{ty} * to.stride + tx * n, from.data.data() + size_t{fy} * from.stride + fx * n, n);
}

}  // namespace

std::optional<int> rotation_turns(uint16_t code) {
  switch (code) {
    case 3: return 0;
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
  }
  return std::nullopt;
}

PageImage rotate_page(const PageImage& page, int quarter_turns) {
  const bool sideways = quarter_turns % 2 == 1;
  PageImage out = blank_page(sideways ? page.height : page.width, sideways ? page.width : page.height, page.bits,
                             page.samples);
  out.barcodes = page.barcodes;
  out.patch = page.patch;
  out.skew = page.skew;
  const uint32_t w = page.width, h = page.height;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      switch (quarter_turns) {
        // A page 3 wide and 2 high turned once is 2 wide and 3 high, and its top left pixel (0, 0)
        // lands at (1, 0), the top right.
        case 1: copy_pixel(page, x, y, out, h - 1 - y, x); break;
        case 2: copy_pixel(page, x, y, out, w - 1 - x, h - 1 - y); break;
        default: copy_pixel(page, x, y, out, y, w - 1 - x); break;
      }
    }
  }
  return out;
}

}  // namespace acbboard
