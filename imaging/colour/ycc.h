#pragma once
// The pixel rules of the Y6Cb5Cr5 encoding, in integer arithmetic.

#include <algorithm>
#include <cstdint>

namespace imglib::colour {

struct Ycc {
  uint8_t y, cb, cr;
};

// Luminance of a 24-bit pixel: (B + 2G + R + 8) >> 4, at most 63.
constexpr uint8_t luminance(int b, int g, int r) { return static_cast<uint8_t>(std::min((b + 2 * g + r + 8) >> 4, 63)); }

// A colour difference of zero lands on 16 (4224 = 16.5 x 256).
constexpr Ycc to_ycc(int b, int g, int r) {
  return Ycc{luminance(b, g, r), static_cast<uint8_t>((15 * b - 10 * g - 5 * r + 4224) >> 8),
             static_cast<uint8_t>((15 * r - 10 * g - 5 * b + 4224) >> 8)};
}

constexpr uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Back to blue, green, red (k = 819), each limited to 0 to 255.
constexpr void to_bgr(int y, int cb, int cr, uint8_t* bgr) {
  constexpr int k = 819;
  bgr[0] = clamp_byte((256 * y + k * (cb - 16)) >> 6);
  bgr[1] = clamp_byte((512 * y - k * (cb - 16) - k * (cr - 16)) >> 7);
  bgr[2] = clamp_byte((256 * y + k * (cr - 16)) >> 6);
}

// The encoded form of 8-bit Y, Cb, Cr.
constexpr uint16_t encode(int y8, int cb8, int cr8) {
  const int y = std::min((y8 + 2) >> 2, 63);
  const int cb = std::min((cb8 + 4) >> 3, 31);
  const int cr = std::min((cr8 + 4) >> 3, 31);
  return static_cast<uint16_t>(y << 10 | cb << 5 | cr);
}

static_assert(to_ycc(255, 255, 255).y == 63 && to_ycc(255, 255, 255).cb == 16 && to_ycc(255, 255, 255).cr == 16);
static_assert(to_ycc(255, 0, 0).cb == 31 && to_ycc(255, 0, 0).cr == 11);
static_assert(encode(255, 255, 255) == 0xFFFF);

}  // namespace imglib::colour
