#pragma once
// The bits of a byte in reverse order: entry i is i with bit 0 and bit 7,
// bit 1 and bit 6 ... exchanged. Coded image data travels in either bit
// order, so several libraries turn bytes over with this one table.

#include <array>
#include <cstdint>

inline constexpr std::array<uint8_t, 256> kBitReversedBytes = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) r |= ((i >> bit) & 1u) << (7 - bit);
    table[i] = static_cast<uint8_t>(r);
  }
  return table;
}();
static_assert(kBitReversedBytes[0x01] == 0x80 && kBitReversedBytes[0x0F] == 0xF0 && kBitReversedBytes[0xA5] == 0xA5);
