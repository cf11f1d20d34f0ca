// Byte inversion and bit reversal.

#include "runs/byte_transform.h"

namespace imglib::runs {

void invert_bytes(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

void reverse_bits(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = kBitReverse[b];
}

}  // namespace imglib::runs
