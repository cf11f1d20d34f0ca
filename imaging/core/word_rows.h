#pragma once
// Bitonal raw lines as 64-bit words of 64 pixels, the first pixel in the top
// bit, so that the eight neighbours of 64 pixels are a few shifts of the
// words of three lines, with the carry from the word beside.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imglib {

// The eight neighbours (and the pixel) of each pixel of word k.
struct Around {
  uint64_t ul, u, ur, l, p, r, dl, d, dr;
};

// The same neighbourhood with the colours exchanged.
constexpr Around inverted(const Around& n) { return {~n.ul, ~n.u, ~n.ur, ~n.l, ~n.p, ~n.r, ~n.dl, ~n.d, ~n.dr}; }

// The pixels left and right of each pixel of word k.
inline uint64_t left_of(const uint64_t* line, size_t k) { return (line[k] >> 1) | (k > 0 ? line[k - 1] << 63 : 0); }
inline uint64_t right_of(const uint64_t* line, size_t k, size_t words) {
  return (line[k] << 1) | (k + 1 < words ? line[k + 1] >> 63 : 0);
}

inline Around around(const uint64_t* up, const uint64_t* row, const uint64_t* down, size_t k, size_t words) {
  return {left_of(up, k),  up[k],  right_of(up, k, words),  left_of(row, k),   row[k],
          right_of(row, k, words), left_of(down, k), down[k], right_of(down, k, words)};
}

// Words of a raw line's bytes and back (bytes run first pixel first).
inline uint64_t from_big_endian(uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}

// The mask of the pixels [first, end) in words.
inline void mask_columns(uint64_t* mask, size_t words, size_t first, size_t end) {
  for (size_t k = 0; k < words; ++k) mask[k] = 0;
  for (size_t x = first; x < end; ++x) mask[x / 64] |= uint64_t{1} << (63 - x % 64);
}

}  // namespace imglib
