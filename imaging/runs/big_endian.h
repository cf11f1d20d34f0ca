#pragma once
// 64-bit words of a raw line in pixel order: the first byte in memory, and
// its top bit, become the word's top bit.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imglib::runs {

inline uint64_t load_be64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w;
}

inline void store_be64(uint8_t* p, uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  std::memcpy(p, &w, sizeof w);
}

// The first n (below 8) bytes at p, the rest of the word 0.
inline uint64_t load_be64_partial(const uint8_t* p, size_t n) {
  uint8_t bytes[8] = {};
  if (n != 0) std::memcpy(bytes, p, n);  // p may be null for an empty line
  return load_be64(bytes);
}

}  // namespace imglib::runs
