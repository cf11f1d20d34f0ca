#pragma once
// Black and white for one-bit devices: each pixel's gray, through the
// printer tone curve, against the 16 x 16 Bayer matrix at its place on the
// scaled page, so the pattern stays fixed to the page while it scrolls.

#include <array>
#include <cstddef>
#include <cstdint>

namespace imglib::display {

// Entry (y, x): the bits of x XOR y and of y interleaved, from the top bit:
// bit 0 of x ^ y, bit 0 of y, bit 1 of x ^ y, bit 1 of y ...
constexpr uint8_t bayer_entry(unsigned y, unsigned x) {
  unsigned v = 0;
  for (unsigned k = 0; k < 4; ++k) {
    v |= (((x ^ y) >> k) & 1u) << (7 - 2 * k);
    v |= ((y >> k) & 1u) << (6 - 2 * k);
  }
  return static_cast<uint8_t>(v);
}

inline constexpr auto kBayer16 = [] {
  std::array<std::array<uint8_t, 16>, 16> m{};
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x) m[y][x] = bayer_entry(y, x);
  return m;
}();
static_assert(kBayer16.size() == 16 && kBayer16[0].size() == 16);
static_assert(kBayer16[0][0] == 0 && kBayer16[0][1] == 128 && kBayer16[0][2] == 32 && kBayer16[0][3] == 160 &&
              kBayer16[0][4] == 8 && kBayer16[0][8] == 2 && kBayer16[0][15] == 170);

// How the pixels of a line give their gray.
enum class DitherInput {
  gray,     // one byte, the gray itself
  colour,   // three bytes blue, green, red: (299 R + 587 G + 114 B) / 1000
  indexed,  // one byte, a palette index looked up in the luminance table
};

// Bytes of a dithered line of `width` pixels: whole 16-bit words.
constexpr size_t dither_line_bytes(uint32_t width) { return ((size_t{width} + 15) / 8) & ~size_t{1}; }

// Turns one band line into bits (the leftmost pixel in the top bit, a set
// bit white when tone[gray] >= the threshold at (y, x0 + j)). `luminance`
// is read only for indexed lines. The bytes after the last pixel are 0.
void dither_line_to_bits(DitherInput input, const uint8_t* line, uint32_t width, uint8_t* bits, uint32_t y,
                         uint32_t x0, const uint8_t* tone, const uint8_t* luminance);

}  // namespace imglib::display
