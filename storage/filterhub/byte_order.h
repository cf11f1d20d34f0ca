#pragma once
// Byte conversions of stored data: inversion and the reversal of the bits of
// each byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include "bit_reverse.h"

namespace filterhub {

inline constexpr const auto& kReversedBits = kBitReversedBytes;

// Inverts and/or bit-reverses `count` bytes in place.
void convert_bytes(uint8_t* bytes, size_t count, bool invert, bool reverse);

}  // namespace filterhub
