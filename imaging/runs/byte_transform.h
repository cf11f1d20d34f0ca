#pragma once
// Byte transforms of coded and decoded data: inversion and bit reversal.

#include <array>
#include <cstdint>
#include <span>
#include "bit_reverse.h"

namespace imglib::runs {

// Entry i is i with its 8 bits in reverse order.
inline constexpr const auto& kBitReverse = kBitReversedBytes;

// Complements every byte.
void invert_bytes(std::span<uint8_t> bytes);

// Replaces every byte by its bit-reversed value.
void reverse_bits(std::span<uint8_t> bytes);

}  // namespace imglib::runs
