// Byte inversion and bit reversal.

#include <gtest/gtest.h>

#include <vector>

#include "runs/byte_transform.h"

namespace {

using namespace imglib::runs;

TEST(RunsBytes, ReversalTable) {
  for (unsigned i = 0; i < 256; ++i) {
    for (unsigned bit = 0; bit < 8; ++bit)
      EXPECT_EQ((kBitReverse[i] >> (7 - bit)) & 1, (i >> bit) & 1) << "byte " << i << " bit " << bit;
    // Reversing twice must give the byte back, so no two bytes can share a table entry.
    EXPECT_EQ(kBitReverse[kBitReverse[i]], i);
  }
}

TEST(RunsBytes, TransformBuffers) {
  std::vector<uint8_t> bytes{0x00, 0x01, 0x80, 0xF0, 0x5A};
  reverse_bits(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x80, 0x01, 0x0F, 0x5A}));
  invert_bytes(bytes);
  // The inversion works on the bytes already reversed above: 0x01 became 0x80 and now 0x7F. 0x5A
  // reads the same both ways, so only the inversion changes it.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x7F, 0xFE, 0xF0, 0xA5}));
  invert_bytes(std::span(bytes).first(0));
  EXPECT_EQ(bytes[0], 0xFF);
}

}  // namespace
