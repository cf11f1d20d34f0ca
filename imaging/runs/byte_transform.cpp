// Byte inversion and bit reversal.

#include "runs/byte_transform.h"

#include <cstring>

namespace imglib::runs {

void invert_bytes(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

// Eight bytes at a time: neighbouring bits, pairs and nibbles change
// places within each byte (the compiler widens the loop further).
void reverse_bits(std::span<uint8_t> bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    w = ((w >> 1) & 0x5555555555555555ull) | ((w & 0x5555555555555555ull) << 1);
    w = ((w >> 2) & 0x3333333333333333ull) | ((w & 0x3333333333333333ull) << 2);
    w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((w & 0x0F0F0F0F0F0F0F0Full) << 4);
    std::memcpy(bytes.data() + i, &w, 8);
  }
  for (; i < bytes.size(); ++i) bytes[i] = kBitReverse[bytes[i]];
}

}  // namespace imglib::runs
