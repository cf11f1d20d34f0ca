#pragma once
// The paper sizes of ZVDimGet: width and height in 1/400 inch, by the bit
// index of the size in the paper size capability.

#include <array>

#include "win/types.h"

namespace zrq::paper {

struct PaperSize {
  DWORD bit;
  WORD width;
  WORD height;
};

inline constexpr std::array<PaperSize, 27> kSizes{{
    {0x1, 13504, 18724},      // A0
    {0x2, 9472, 13244},       // A1
    {0x4, 6816, 9354},        // A2
    {0x8, 4672, 6614},        // A3
    {0x10, 3296, 4677},       // A4
    {0x20, 2272, 3307},       // A5
    {0x40, 4368, 6800},       // B (ledger)
    {0x80, 3392, 4400},       // letter
    {0x100, 16208, 22929},    // B0
    {0x200, 11456, 16220},    // B1
    {0x400, 8096, 11464},     // B2
    {0x800, 5728, 8110},      // B3
    {0x1000, 4048, 5732},     // B4
    {0x2000, 2864, 4048},     // B5
    {0x4000, 2000, 2866},     // B6
    {0x8000, 3392, 5600},     // legal
    {0x10000, 2272, 3307},    // panel
    {0x20000, 400, 1600},     // coupon
    {0x40000, 2000, 1200},    // personal cheque
    {0x80000, 3392, 1600},    // business cheque
    {0x100000, 3392, 6912},
    {0x200000, 2800, 4800},
    {0x400000, 85, 140},      // the scanner's largest
    {0x800000, 1648, 2330},
    {0x1000000, 1392, 800},
    {0x2000000, 85, 140},     // the scanner's smallest
    {0x4000000, 13244, 18724},
}};

constexpr bool bits_in_order() {
  for (size_t i = 0; i < kSizes.size(); ++i) {
    if (kSizes[i].bit != (DWORD{1} << i)) return false;
  }
  return true;
}
static_assert(bits_in_order(), "row i is the size of bit i");

// Sizes the scanner measures itself.
inline constexpr DWORD kScannerLargest = 0x400000;
inline constexpr DWORD kScannerSmallest = 0x2000000;

}  // namespace zrq::paper
