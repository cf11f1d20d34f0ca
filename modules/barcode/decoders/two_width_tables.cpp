// The character patterns of Code 39, 2 of 5 and Codabar (wide elements as 1
// bits, first element highest).

#include <algorithm>
#include <bit>
#include <functional>
#include <cstring>

#include "decoders/two_width.h"

namespace bar {
namespace {

constexpr char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr int kCode39Patterns[] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064,  // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C,  // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,  // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                              // U-Z
    0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094,                // - . space $ / + % *
};
static_assert(std::size(kCode39Patterns) == 44 && sizeof kCode39Chars == 45);

constexpr int kTwoOfFive[] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

constexpr char kCodabarChars[] = "0123456789-$:/.+ABCD";
constexpr int kCodabarPatterns[] = {0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,
                                    0x0C, 0x18, 0x45, 0x51, 0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E};
static_assert(std::size(kCodabarPatterns) == 20 && sizeof kCodabarChars == 21);

}  // namespace

int element_pattern(const BarClassRanges& r, const int16_t* e, int n, bool firstBar, int step, bool reversed) {
  int pattern = 0;
  for (int k = 0; k < n; ++k) {
    const int i = (reversed ? n - 1 - k : k) * step;
    const bool isBar = step == 2 ? firstBar : ((i & 1) == 0) == firstBar;
    const int cls = width_class(r, isBar, e[i]);
    if (cls < 0) return -1;
    pattern = pattern << 1 | cls;
  }
  return pattern;
}

namespace {

// Each group apart by a quarter of the narrow width and 2 pixels at least.
bool clearly_apart(int narrowMax, int wideMin) { return wideMin * 4 >= narrowMax * 5 && wideMin >= narrowMax + 2; }

bool average_in(const BarClassRanges& r, int k, int sum, int n) {
  const int lo = std::min(r.bar[k].min, r.space[k].min), hi = std::max(r.bar[k].max, r.space[k].max);
  return n > 0 && sum >= lo * n && sum <= hi * n;
}

}  // namespace

int own_pattern(const BarClassRanges& r, const int16_t* e, int n, int step, bool reversed, int wideLo, int wideHi) {
  int w[16];
  for (int k = 0; k < n; ++k) w[k] = std::max<int>(e[(reversed ? n - 1 - k : k) * step], 2);
  int sorted[16];
  std::copy(w, w + n, sorted);
  std::sort(sorted, sorted + n, std::greater<int>());
  int best = -1, bestWide = 0;
  for (int wide = wideLo; wide <= wideHi && wide < n; ++wide) {
    const int wideMin = sorted[wide - 1], narrowMax = sorted[wide];
    if (!clearly_apart(narrowMax, wideMin)) continue;
    // The clearest gap: the largest ratio of the wide group's least to the
    // narrow group's most.
    if (best < 0 || wideMin * sorted[best] > sorted[best - 1] * narrowMax) best = wide, bestWide = wideMin;
  }
  if (best < 0) return -1;
  int pattern = 0, narrowSum = 0, wideSum = 0, wides = 0;
  for (int k = 0; k < n; ++k) {
    const bool isWide = w[k] >= bestWide && wides < best;
    wides += isWide;
    (isWide ? wideSum : narrowSum) += w[k];
    pattern = pattern << 1 | isWide;
  }
  if (wides != best || !average_in(r, 0, narrowSum, n - best) || !average_in(r, 1, wideSum, best)) return -1;
  return pattern;
}

char code39_char(int pattern) {
  if (std::popcount(static_cast<unsigned>(pattern)) != 3) return 0;
  for (int i = 0; i < 44; ++i) {
    if (kCode39Patterns[i] == pattern) return kCode39Chars[i];
  }
  return 0;
}

int code39_value(char ch) {
  const char* p = ch != 0 ? std::strchr(kCode39Chars, ch) : nullptr;
  return p != nullptr && p - kCode39Chars < 43 ? static_cast<int>(p - kCode39Chars) : -1;
}

int two_of_five_digit(int pattern) {
  for (int d = 0; d < 10; ++d) {
    if (kTwoOfFive[d] == pattern) return d;
  }
  return -1;
}

char codabar_char(int pattern) {
  for (int i = 0; i < 20; ++i) {
    if (kCodabarPatterns[i] == pattern) return kCodabarChars[i];
  }
  return 0;
}

int codabar_value(char ch) {
  const char* p = ch != 0 ? std::strchr(kCodabarChars, ch) : nullptr;
  return p != nullptr ? static_cast<int>(p - kCodabarChars) : -1;
}

}  // namespace bar
