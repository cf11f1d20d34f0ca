// The decoder frame and the decoders of the two-width symbologies.

#include <algorithm>
#include <cstring>
#include <string>

#include "decoders/frame.h"
#include "decoders/two_width.h"
#include "search/search.h"
#include "search/starts.h"

namespace bar {
namespace {

// The check rules shared by Code 39 and 2 of 5: drops a verified check
// character when asked.
void drop_check(const ScanContext& c, DecodedText& t) {
  // The check character is the last one, so shortening the length is enough to drop it.
  if ((c.flags & kDropCheck) && t.length > 0) --t.length;
}

// Characters take ten elements: nine that carry the code and the gap at offset 9. The classes are
// tried in list order and the first that reads wins, but the wide bar limit can only stay or
// shrink from one character to the next, so a later character cannot be read with looser widths.
bool code39_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t first,
                  DecodedText& t) {
  int wideMax = list[first].bar[1].max;
  if (widened(e[start + 9]) > wideMax) return false;
  for (int p = start + 10;; p += 10) {
    if (p + 9 > count) return false;
    char ch = 0;
    size_t used = 0;
    for (size_t j = 0; j < list.size() && ch == 0; ++j) {
      if (list[j].bar[1].max > wideMax) continue;
      ch = code39_at(list[j], e + p);
      used = j;
    }
    if (ch == 0) return false;
    // The asterisk ends the symbol and is not stored in the text.
    if (ch == '*') break;
    if (!t.push(ch)) return false;
    wideMax = list[used].bar[1].max;
    if (widened(e[p + 9]) > wideMax) return false;
  }
  // The length is tested before the check character is dropped, so that character counts towards
  // the minimum.
  if (t.length < c.length) return false;
  if (!c.check) return true;
  if (t.length < 2) return false;
  int sum = 0;
  for (int i = 0; i + 1 < t.length; ++i) sum += code39_value(t.chars[i]);
  // Either rule is enough. For "123" the sum 1 + 2 gives 3, which matches the last character;
  // "125" fails that but passes modulo 7, as 12 % 7 is 5.
  if (code39_value(t.chars[t.length - 1]) != sum % 43 && !BarCheckMod7(t.chars, t.length)) return false;
  drop_check(c, t);
  return true;
}

// The first element from `from` wider than `limit` (the quiet zone, or the
// stop value behind the list).
int first_wider(const int16_t* e, int from, int count, int limit) {
  // Yields count when no element is wider, so callers must still test the length they derive from
  // it.
  int k = from;
  while (k < count && widened(e[k]) <= limit) ++k;
  return k;
}

// The stop pattern is a wide bar, a narrow space and a narrow bar.
bool stop_follows(const BarClassRanges& r, const int16_t* e) {
  return width_class(r, true, e[0]) == 1 && width_class(r, false, e[1]) == 0 && width_class(r, true, e[2]) == 0;
}

// The five bars and the five spaces of each ten elements are one digit each. Digit widths may
// differ by a factor of four at most, and pair widths by about a quarter: with a widest pair of
// 100 the narrowest must reach 75.
bool uniform(const int16_t* e, int pairs) {
  int sumMin = 1 << 30, sumMax = 0, pairMin = 1 << 30, pairMax = 0;
  for (int q = 0; q < pairs; ++q) {
    int bars = 0, spaces = 0;
    for (int k = 0; k < 10; k += 2) bars += widened(e[10 * q + k]), spaces += widened(e[10 * q + k + 1]);
    sumMin = std::min({sumMin, bars, spaces});
    sumMax = std::max({sumMax, bars, spaces});
    pairMin = std::min(pairMin, bars + spaces);
    pairMax = std::max(pairMax, bars + spaces);
  }
  return sumMin * 4 >= sumMax && pairMin >= pairMax - (pairMax + 2) / 4;
}

// Four start elements, five per digit and three stop elements. Four digits put the quiet zone 23
// elements after `from`, so m is 20 and there are two pairs. An odd number of digits cannot be
// interleaved and is refused.
bool interleaved_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t first,
                       DecodedText& t) {
  const BarClassRanges& r0 = list[first];
  const int from = start + 4;
  const int k = first_wider(e, from, count, std::max(r0.bar[1].max, r0.space[1].max));
  const int m = k - from - 3;
  if (m <= 0 || m % 5 != 0) return false;
  const int digits = m / 5;
  if (digits % 2 != 0 || digits < c.length || count - start < 5 * digits + 7) return false;
  const int pairs = digits / 2;
  if (!uniform(e + from, pairs)) return false;
  int wideMax = r0.bar[1].max;
  int weighted = 0;
  for (int q = 0; q < pairs; ++q) {
    const int16_t* pe = e + from + 10 * q;
    const bool last = q + 1 == pairs;
    int value = -1;
    size_t used = 0;
    for (size_t j = 0; j < list.size() && value < 0; ++j) {
      if (list[j].bar[1].max > wideMax) continue;
      value = interleaved_pair(list[j], pe);
      // The last pair counts only if the same class also reads the stop behind it; otherwise the
      // next class is tried.
      if (value >= 0 && last && !stop_follows(list[j], pe + 10)) value = -1;
      used = j;
    }
    if (value < 0) return false;
    wideMax = list[used].bar[1].max;
    if (!t.push(static_cast<char>('0' + value / 10)) || !t.push(static_cast<char>('0' + value % 10))) return false;
    // The number of digits is even, so the last one, the check digit, has weight 1. "1236" gives 5
    // for 12 and 15 for 36, and the sum of 20 passes.
    weighted += 3 * (value / 10) + value % 10;
  }
  if (c.check) {
    if (weighted % 10 != 0) return false;
    drop_check(c, t);
  } else if (c.check7) {
    // This rule is used only when the other check is off, and its check digit stays in the text.
    if (!BarCheckMod7(t.chars, t.length)) return false;
  }
  return true;
}

// Characters take eight elements, seven and a gap. They are gathered with their start and stop
// letters, because the check sum includes both. Any class may read any character here, unlike in
// Code 39.
bool codabar_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t, DecodedText& t) {
  std::string chars;
  int p = start;
  for (;; p += 8) {
    if (p + 7 > count) return false;
    char ch = 0;
    size_t used = 0;
    for (size_t j = 0; j < list.size() && ch == 0; ++j) {
      ch = codabar_at(list[j], e + p, false);
      used = j;
    }
    if (ch == 0) return false;
    chars.push_back(ch);
    if (chars.size() > kTextSize + 2) return false;
    // The first character may be a letter from A to D without ending the symbol; the next such
    // letter is the stop.
    if (chars.size() > 1 && ch >= 'A' && ch <= 'D') break;
    if (widened(e[p + 7]) > list[used].bar[1].max) return false;
  }
  // The start and stop letters come on top of the wanted length: 5 needs 7 characters, and the
  // least is 3.
  const int least = c.length > 2 ? c.length + 2 : 3;
  if (static_cast<int>(chars.size()) < least || count - start < 8 * least) return false;
  if (!c.check) {
    // Without a check sum, the white after the stop must be at least as wide as the quiet zone.
    if (e[p + 7] < c.quiet) return false;
  } else {
    int sum = 0;
    for (char ch : chars) sum += codabar_value(ch);
    if (sum % 16 != 0) return false;
  }
  for (size_t i = 1; i + 1 < chars.size(); ++i) {
    if (!t.push(chars[i])) return false;
  }
  if (c.check && (c.flags & kDropCheck) && t.length > 0) --t.length;
  return true;
}

// A digit takes ten elements here, twice as many as in the interleaved form, and each may be read
// by any class. The stop must fit the first class.
bool linear_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t first,
                  DecodedText& t) {
  const BarClassRanges& r0 = list[first];
  const int from = start + 4;
  const int k = first_wider(e, from, count, r0.bar[1].max);
  const int m = k - from - 3;
  if (m <= 0 || m % 5 != 0) return false;
  const int digits = m / 10;
  if (digits == 0 || digits < c.length || count - start < 10 * digits + 7) return false;
  for (int q = 0; q < digits; ++q) {
    int d = -1;
    for (size_t j = 0; j < list.size() && d < 0; ++j) d = linear_digit(list[j], e + from + 10 * q, false);
    if (d < 0 || !t.push(static_cast<char>('0' + d))) return false;
  }
  return stop_follows(r0, e + from + 10 * digits);
}

}  // namespace

// The last digit must equal the number before it modulo 7. A single character has nothing before
// it, so only "0" passes.
bool BarCheckMod7(const char* text, int length) {
  if (length < 1) return false;
  uint32_t value = 0;
  for (int i = 0; i + 1 < length; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - 48);
  return text[length - 1] == static_cast<char>('0' + value % 7);
}

int BarDecodeCode39(ScanContext& c, int16_t* e, int count, int start) {
  // Ten elements per wanted character plus the start and stop characters: 60 for a length of 4.
  // The other decoders here pass 0 and test the count themselves.
  return decoder_frame(c, e, count, start, 10 * c.length + 20, code39_chars);
}
int BarDecodeInterleaved25(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 0, interleaved_chars);
}
int BarDecodeCodabar(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 0, codabar_chars);
}
int BarDecodeLinear25(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 0, linear_chars);
}

// Works in place and writes e[count], so the caller's buffer needs room for one element more than
// count.
int BarDecode(ScanContext& c, int16_t* e, int count, int start) {
  if (c.reversed) {
    // The symbol's elements turned round; the white before it becomes the
    // white after it.
    BarReverseRuns(e + start, count - 1 - start);
    // The cap keeps the width within the 16 bits of an element.
    e[count - 1] = static_cast<int16_t>(std::min(c.leadWhite, 32000));
  }
  // Set after the turn, so that the stop value stays behind the last element in both directions.
  e[count] = kStopValue;
  switch (c.symbology) {
    case kCode39:
      return BarDecodeCode39(c, e, count, start);
    case kInterleaved25:
      return BarDecodeInterleaved25(c, e, count, start);
    case kCodabar:
      return BarDecodeCodabar(c, e, count, start);
    case kLinear25:
      return BarDecodeLinear25(c, e, count, start);
    case kCode128:
      return BarDecodeCode128(c, e, count, start);
    case kEan13:
      return BarDecodeEan(c, e, count, start);
    case kUpcA:
      return BarDecodeUpcA(c, e, count, start);
    case kUpcE:
      return BarDecodeUpcE(c, e, count, start);
    case kCode93:
      return BarDecodeCode93(c, e, count, start);
    default:
      return 1;
  }
}

}  // namespace bar
