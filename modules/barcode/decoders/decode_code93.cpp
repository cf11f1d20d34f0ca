// Code 93: characters of six elements and nine modules, the two check
// characters (C weighted 1 to 20, K 1 to 15, mod 47) always verified and
// left out, and the full-ASCII shifts.

#include "decoders/four_width.h"
#include "decoders/frame.h"
#include "search/search.h"

namespace bar {
namespace {

constexpr int kMaxValues = kMaxElements / 6;
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;
constexpr int kLetterA = 10, kLetterZ = 35;

// The check character of values[0..n) with weights 1 to `maxWeight` from
// the right.
int check_of(const int* values, int n, int maxWeight) {
  long sum = 0;
  for (int i = n - 1, w = 1; i >= 0; --i, w = w == maxWeight ? 1 : w + 1) sum += static_cast<long>(w) * values[i];
  return static_cast<int>(sum % 47);
}

// The character a shift makes of the letter after it, -1 for none.
int shifted(int shift, int letter) {
  if (letter < kLetterA || letter > kLetterZ) return -1;
  const int k = letter - kLetterA;  // 0 for A
  switch (shift) {
    case kShiftDollar:
      return k < 26 ? k + 1 : -1;  // control characters 1 to 26
    case kShiftSlash:
      return letter + 23;  // A is "!"
    case kShiftPlus:
      return letter + 87;  // lower case
    default:
      break;
  }
  // (%): A-E 27-31, F-J 59-63, K-O 91-95, P-T 123-127, U 0, V 64, W 96.
  constexpr int kBase[] = {27, 59, 91, 123};
  if (k < 20) return kBase[k / 5] + k % 5;
  constexpr int kLast[] = {0, 64, 96};
  return k < 23 ? kLast[k - 20] : -1;
}

bool to_text(const int* values, int n, DecodedText& t) {
  for (int i = 0; i < n; ++i) {
    const int v = values[i];
    if (v < kShiftDollar) {
      if (!t.push(code93_char(v))) return false;
      continue;
    }
    const int ch = i + 1 < n ? shifted(v, values[i + 1]) : -1;
    if (ch < 0 || !t.push(static_cast<char>(ch))) return false;
    ++i;
  }
  return true;
}

bool code93_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t first,
                  DecodedText& t) {
  int values[kMaxValues];
  int n = 0;
  int p = start + 6;
  size_t used = first;
  for (;; p += 6) {
    if (p + 6 >= count) return false;  // the termination bar must be in the list
    const int v = character_at(list, e + p, code93_value, used);
    if (v < 0) return false;
    if (v == kCode93StartStop) break;
    if (n == kMaxValues) return false;
    values[n++] = v;
  }
  if (modules_of(list[used], true, e[p + 6]) != 1 || n < 2) return false;
  const int data = n - 2;
  if (check_of(values, data, 20) != values[data] || check_of(values, data + 1, 15) != values[data + 1]) return false;
  return to_text(values, data, t) && t.length >= c.length;
}

}  // namespace

int BarDecodeCode93(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 6 * (c.length + 4), code93_chars);
}

}  // namespace bar
