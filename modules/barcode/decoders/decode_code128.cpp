// Code 128: characters of six elements and eleven modules, code sets A, B
// and C, the mod-103 check character always verified and left out.

#include "decoders/four_width.h"
#include "decoders/frame.h"
#include "search/search.h"

namespace bar {
namespace {

constexpr int kSetA = 0, kSetB = 1, kSetC = 2;
// Function characters as text bytes.
constexpr char kShift = static_cast<char>(0x80);
constexpr char kFnc1 = static_cast<char>(0x81);
constexpr char kFnc2 = static_cast<char>(0x82);
constexpr char kFnc3 = static_cast<char>(0x83);
constexpr char kFnc4 = static_cast<char>(0x84);
constexpr int kMaxValues = kMaxElements / 6;

// One value of set A or B (or of C) into the text; the set may change.
bool set_ab_value(int v, int current, int& set, bool& shift, DecodedText& t) {
  if (v < 96) {
    const int code = current == kSetA ? (v < 64 ? v + 32 : v - 64) : v + 32;
    return t.push(static_cast<char>(code));
  }
  switch (v) {
    case 96:
      return t.push(kFnc3);
    case 97:
      return t.push(kFnc2);
    case 98:
      shift = true;
      return t.push(kShift);
    case 99:
      set = kSetC;
      return true;
    case 100:
      if (current == kSetA) {
        set = kSetB;
        return true;
      }
      return t.push(kFnc4);
    case 101:
      if (current == kSetB) {
        set = kSetA;
        return true;
      }
      return t.push(kFnc4);
    default:
      return t.push(kFnc1);  // 102
  }
}

bool set_c_value(int v, int& set, DecodedText& t) {
  if (v < 100) return t.push(static_cast<char>('0' + v / 10)) && t.push(static_cast<char>('0' + v % 10));
  if (v == 102) return t.push(kFnc1);
  set = v == 100 ? kSetB : kSetA;
  return true;
}

bool to_text(int startSet, const int* values, int n, DecodedText& t) {
  int set = startSet;
  bool shift = false;
  for (int i = 0; i < n; ++i) {
    if (set == kSetC) {
      if (!set_c_value(values[i], set, t)) return false;
      continue;
    }
    // Shift: the one character after it comes from the other of A and B.
    const int current = shift ? kSetA + kSetB - set : set;
    shift = false;
    if (!set_ab_value(values[i], current, set, shift, t)) return false;
  }
  return true;
}

bool code128_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t first,
                   DecodedText& t) {
  const int startSet = code128_start(module_key(list[first], e + start, 6, true, false));
  int values[kMaxValues];
  int n = 0;
  int p = start + 6;
  size_t used = first;
  for (;; p += 6) {
    if (p + 6 >= count) return false;  // the stop's last bar must be in the list
    const int v = character_at(list, e + p, code128_value, used);
    if (v < 0) return false;
    if (v == kCode128Stop) break;
    if (n == kMaxValues) return false;
    values[n++] = v;
  }
  if (modules_of(list[used], true, e[p + 6]) != 2 || n < 1) return false;
  // Check: start value + position × value over the data, mod 103.
  long sum = 103 + startSet;
  for (int i = 0; i + 1 < n; ++i) sum += static_cast<long>(i + 1) * values[i];
  if (sum % 103 != values[n - 1]) return false;
  return to_text(startSet, values, n - 1, t) && t.length >= c.length;
}

}  // namespace

int BarDecodeCode128(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 3 * c.length + 20, code128_chars);
}

}  // namespace bar
