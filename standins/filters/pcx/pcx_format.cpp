/*
 * Builds the pieces of a gray PCX file in memory: the header, the code of single lines and the
 * trailer. Nothing here touches a file; the filter writes them in that order.
 */
#include "pcx_format.h"

#include <algorithm>

namespace zflt::pcx {
namespace {

void put16(uint8_t* at, uint32_t value) {
  // Larger values stop at 65535 instead of wrapping, so a resolution of 70000 is kept as 0xFFFF.
  const uint32_t v = std::min<uint32_t>(value, 0xFFFF);
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::array<uint8_t, kHeaderBytes> header_bytes(uint32_t width, uint32_t height, uint32_t x_dpi, uint32_t y_dpi) {
  std::array<uint8_t, kHeaderBytes> h{};
  h[0] = 0x0A;  // maker
  h[1] = 5;     // version with a 256-entry palette at the end
  h[2] = 1;     // run-length coded
  h[3] = 8;     // bits per pixel and plane
  put16(&h[8], width - 1);
  put16(&h[10], height - 1);
  put16(&h[12], x_dpi);
  put16(&h[14], y_dpi);
  h[65] = 1;  // planes
  put16(&h[66], line_bytes(width));
  put16(&h[68], 2);  // palette of grays
  return h;
}

void code_line(const uint8_t* line, uint32_t bytes, std::vector<uint8_t>& out) {
  uint32_t x = 0;
  while (x < bytes) {
    const uint8_t value = line[x];
    uint32_t run = 1;
    while (run < 63 && x + run < bytes && line[x + run] == value) ++run;
    // A lone 0xC5 goes out as C1 C5, because a bare byte from 0xC0 up would read as a count.
    if (run > 1 || value >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(value);
    x += run;
  }
}

std::array<uint8_t, kTrailerBytes> trailer_bytes() {
  std::array<uint8_t, kTrailerBytes> t{};
  t[0] = 12;
  for (unsigned i = 0; i < 256; ++i) std::fill_n(&t[1 + 3 * i], 3, static_cast<uint8_t>(i));
  return t;
}

}  // namespace zflt::pcx
