#pragma once
// Byte conversions of stored data: inversion and the reversal of the bits of
// each byte.

#include <array>
#include <cstddef>
#include <cstdint>

namespace filterhub {

// Each entry is its index with bits 0 to 7 mirrored.
inline constexpr auto kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (i & (1u << bit)) r |= 0x80u >> bit;
    }
    table[i] = static_cast<uint8_t>(r);
  }
  return table;
}();
static_assert(kReversedBits[0x01] == 0x80 && kReversedBits[0xF0] == 0x0F && kReversedBits[0xA5] == 0xA5);

// Inverts and/or bit-reverses `count` bytes in place.
void convert_bytes(uint8_t* bytes, size_t count, bool invert, bool reverse);

}  // namespace filterhub
