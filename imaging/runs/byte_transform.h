#pragma once
// Byte transforms of coded and decoded data: inversion and bit reversal.

#include <array>
#include <cstdint>
#include <span>

namespace imglib::runs {

// Entry i is i with its 8 bits in reverse order.
inline constexpr std::array<uint8_t, 256> kBitReverse = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) r |= ((i >> bit) & 1u) << (7 - bit);
    t[i] = static_cast<uint8_t>(r);
  }
  return t;
}();
static_assert(kBitReverse[0x01] == 0x80 && kBitReverse[0x0F] == 0xF0 && kBitReverse[0xA5] == 0xA5);

// Complements every byte.
void invert_bytes(std::span<uint8_t> bytes);

// Replaces every byte by its bit-reversed value.
void reverse_bits(std::span<uint8_t> bytes);

}  // namespace imglib::runs
