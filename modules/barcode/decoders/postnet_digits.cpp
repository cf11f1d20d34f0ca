// POSTNET digits: five bars, two of them tall.

#include <array>

#include "decoders/postnet.h"

namespace bar {
namespace {

// The tall bars of digits 0 to 9, first bar highest (weights 7 4 2 1 0; 11 is 0).
constexpr std::array<uint8_t, 10> kDigitBars = {0x18, 0x03, 0x05, 0x06, 0x09, 0x0A, 0x0C, 0x11, 0x12, 0x14};

constexpr bool two_tall_each() {
  for (uint8_t p : kDigitBars) {
    if (__builtin_popcount(p) != 2) return false;
  }
  return true;
}
static_assert(two_tall_each());

}  // namespace

int BarPostnetDigit(const int16_t* heights, int threshold, bool reversed) {
  int pattern = 0;
  for (int k = 0; k < 5; ++k) pattern = pattern << 1 | (heights[reversed ? 4 - k : k] > threshold);
  for (int d = 0; d < 10; ++d) {
    if (kDigitBars[d] == pattern) return d;
  }
  return -1;
}

int BarPostnetDigits(const int16_t* heights, int bars, bool reversed, char* text) {
  if (bars < 7) return 0;
  const int digits = (bars - 2) / 5;
  const int threshold = (heights[0] + heights[0] / 5) / 2;
  int sum = 0;
  for (int k = 0; k < digits; ++k) {
    // Reading from the last bar, the first digit is the last group.
    const int group = reversed ? digits - 1 - k : k;
    const int d = BarPostnetDigit(heights + 1 + 5 * group, threshold, reversed);
    if (d < 0) return 0;
    sum += d;
    if (k + 1 < digits) text[k] = static_cast<char>('0' + d);
  }
  return sum % 10 == 0 ? digits : 0;
}

}  // namespace bar
