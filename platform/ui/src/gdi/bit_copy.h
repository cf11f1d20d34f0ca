#pragma once
// Copies of 1-bit rows (first pixel in the top bit) from one pixel position
// to another, a byte at a time in place of a pixel at a time.

#include <cstddef>
#include <cstdint>

namespace zwin::ui {

// Writes the source pixels [sx, sx + (x1 - x0)) of `src` (a row of
// `src_bytes` bytes) to the pixels [x0, x1) of `out`, inverted when asked.
// The bytes of `out` that hold those pixels are written whole: the pixels
// of their first and last byte outside [x0, x1) are left undefined, for the
// caller to mask. Source bytes outside the row read as 0. x0 >= 0, x1 > x0.
void copy_bits(const uint8_t* src, size_t src_bytes, int sx, uint8_t* out, int x0, int x1, bool invert);

}  // namespace zwin::ui
