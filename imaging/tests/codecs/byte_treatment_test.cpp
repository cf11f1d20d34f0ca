// The coded bytes' treatment (bit order reversed, colours inverted) against
// its table, over runs of every length around the 32 bytes taken at once.

#include <gtest/gtest.h>

#include <vector>

#include "codecs/codec_formats.h"

namespace {

using imglib::codec::ByteTreatment;

TEST(ByteTreatment, EveryByteAsItsTableSays) {
  struct Case {
    bool reverse, invert;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << " invert " << c.invert);
    const auto& table = imglib::codec::detail::kTreatments[(c.reverse ? 1 : 0) | (c.invert ? 2 : 0)];
    for (size_t count : {0u, 1u, 31u, 32u, 33u, 95u, 256u, 1000u}) {
      // Every byte value, starting off any alignment.
      std::vector<uint8_t> bytes(count + 3);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
      std::vector<uint8_t> expected = bytes;
      for (size_t i = 3; i < expected.size(); ++i) expected[i] = table[expected[i]];
      ByteTreatment(c.reverse, c.invert).apply(std::span(bytes).subspan(3));
      EXPECT_EQ(bytes, expected) << count << " bytes";
    }
  }
}

}  // namespace
