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
    EXPECT_EQ(kBitReverse[kBitReverse[i]], i);
  }
}

// Buffers of every length up to 40 from every start in a word reverse each
// byte as the table does, and leave their neighbours alone.
TEST(RunsBytes, ReversalOfBuffersAtAnyStartAndLength) {
  std::vector<uint8_t> source(64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; length <= 40; ++length) {
      std::vector<uint8_t> bytes = source;
      reverse_bits(std::span(bytes).subspan(start, length));
      for (size_t i = 0; i < bytes.size(); ++i) {
        const bool inside = i >= start && i < start + length;
        ASSERT_EQ(bytes[i], inside ? kBitReverse[source[i]] : source[i]) << start << "+" << length << " at " << i;
      }
    }
  }
}

TEST(RunsBytes, TransformBuffers) {
  std::vector<uint8_t> bytes{0x00, 0x01, 0x80, 0xF0, 0x5A};
  reverse_bits(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x80, 0x01, 0x0F, 0x5A}));
  invert_bytes(bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x7F, 0xFE, 0xF0, 0xA5}));
  invert_bytes(std::span(bytes).first(0));
  EXPECT_EQ(bytes[0], 0xFF);
}

}  // namespace
