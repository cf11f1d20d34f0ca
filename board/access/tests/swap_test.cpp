/*
 * Runs AcbSwap on a record of bytes 0 to 7 for a table of format strings, checking the converted
 * bytes and the returned end pointer, and then without a format.
 */
#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "acb/acbwin32.h"

namespace {

struct SwapCase {
  const char* format;
  ptrdiff_t advance;
  std::array<BYTE, 8> expected;
};

// Each case starts from bytes 0..7.
constexpr SwapCase kSwapCases[] = {
    {"2w", 4, {1, 0, 3, 2, 4, 5, 6, 7}},
    {"4b1d", 8, {0, 1, 2, 3, 7, 6, 5, 4}},
    {"0w", 0, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"3x", 0, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"D2S", 8, {3, 2, 1, 0, 5, 4, 7, 6}},
    {"1c1w2bq", 5, {0, 2, 1, 3, 4, 5, 6, 7}},
    {"l", 4, {3, 2, 1, 0, 4, 5, 6, 7}},
    {"", 0, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"1p0d", 4, {3, 2, 1, 0, 4, 5, 6, 7}},
};

TEST(AcbSwap, ConvertsByFormatAndReturnsTheEnd) {
  for (const SwapCase& c : kSwapCases) {
    std::array<BYTE, 8> record{0, 1, 2, 3, 4, 5, 6, 7};
    BYTE* end = AcbSwap(record.data(), c.format);
    // For "1c1w2bq", c passes byte 0, w swaps bytes 1 and 2, 2b passes two more and the unknown q
    // adds nothing, so 5.
    EXPECT_EQ(end - record.data(), c.advance) << c.format;
    EXPECT_EQ(record, c.expected) << c.format;
  }
}

TEST(AcbSwap, MissingFormatConvertsNothing) {
  std::array<BYTE, 2> record{1, 2};
  EXPECT_EQ(AcbSwap(record.data(), nullptr), record.data());
  EXPECT_EQ(record[0], 1);
}

}  // namespace
