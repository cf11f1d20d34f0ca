// EAN-13 and EAN-8, UPC-A and UPC-E: digits of four elements and seven
// modules between guards, the standard check digit (weights 3 and 1 from
// the right) left out of the text.

#include "decoders/four_width.h"
#include "decoders/frame.h"
#include "search/search.h"

namespace bar {
namespace {

// The digit at e (a left digit starts with a space, a right digit with a
// bar) under the first entry that reads one: digit | kEvenParity for a G
// pattern, -1 for none.
int digit_at(BarClassList list, const int16_t* e, bool firstBar) {
  for (const BarClassRanges& r : list) {
    const int d = upc_digit(module_key(r, e, 4, firstBar, false));
    if (d >= 0) return d;
  }
  return -1;
}

// n elements of one module each under some entry (guards).
bool narrow_run(BarClassList list, const int16_t* e, int n, bool firstBar) {
  for (const BarClassRanges& r : list) {
    int i = 0;
    while (i < n && modules_of(r, ((i & 1) == 0) == firstBar, e[i]) == 1) ++i;
    if (i == n) return true;
  }
  return false;
}

bool check_digit_ok(const int* d, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += d[i] * ((n - 1 - i) % 2 == 1 ? 3 : 1);
  return sum % 10 == 0;
}

bool push_digits(const int* d, int n, DecodedText& t) {
  for (int i = 0; i < n; ++i) {
    if (!t.push(static_cast<char>('0' + d[i]))) return false;
  }
  return true;
}

// `n` right digits (R patterns) from p, then the end guard; false when the
// list ends first.
bool right_half(BarClassList list, const int16_t* e, int count, int p, int n, int* out) {
  if (p + 4 * n + 3 > count - 1) return false;
  for (int k = 0; k < n; ++k, p += 4) {
    const int d = digit_at(list, e + p, true);
    if (d < 0 || (d & kEvenParity) != 0) return false;
    out[k] = d;
  }
  return narrow_run(list, e + p, 3, true);
}

// Left digits from p with their parity (G = 1, first digit highest): stops
// after `n`, or after four L digits followed by the centre guard when
// `ean8` is allowed (then `n` of the result is 4).
struct Left {
  int digits[6];
  int n = 0;
  int parity = 0;
};

bool left_half(BarClassList list, const int16_t* e, int count, int p, int n, bool ean8, Left& left) {
  for (int k = 0; k < n; ++k, p += 4) {
    if (p + 4 > count - 1) return false;
    if (ean8 && k == 4 && left.parity == 0 && p + 5 < count && narrow_run(list, e + p, 5, false)) return true;
    const int d = digit_at(list, e + p, false);
    if (d < 0) return false;
    left.digits[left.n++] = d & 15;
    left.parity = left.parity << 1 | ((d & kEvenParity) != 0);
  }
  return true;
}

bool ean_read(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, bool ean8, DecodedText& t) {
  Left left;
  const int p = start + 3;
  if (!left_half(list, e, count, p, 6, ean8, left) || (left.parity & (1 << (left.n - 1))) != 0) return false;
  const int centre = p + 4 * left.n;
  if (centre + 5 > count - 1 || !narrow_run(list, e + centre, 5, false)) return false;
  int d[13];
  int n = 0;
  if (left.n == 4) {
    for (int k = 0; k < 4; ++k) d[n++] = left.digits[k];
  } else {
    const int lead = ean_leading_digit(left.parity);
    if (lead < 0) return false;
    d[n++] = lead;
    for (int k = 0; k < 6; ++k) d[n++] = left.digits[k];
  }
  if (!right_half(list, e, count, centre + 5, left.n, d + n)) return false;
  n += left.n;
  return check_digit_ok(d, n) && push_digits(d, n - 1, t) && t.length >= c.length;
}

// EAN-8 when four L digits are followed by what passes for the centre guard;
// else, or when that does not decode, EAN-13 (whose fifth left digit can
// pass for the guard under a hypothesis that counts two modules as one: an
// EAN-13 symbol with leading digit 0 has six L digits).
bool ean_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t, DecodedText& t) {
  if (ean_read(c, e, count, start, list, true, t)) return true;
  t = DecodedText{};
  return ean_read(c, e, count, start, list, false, t);
}

bool upca_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t, DecodedText& t) {
  Left left;
  const int p = start + 3;
  if (!left_half(list, e, count, p, 6, false, left) || left.parity != 0) return false;
  const int centre = p + 24;
  if (centre + 5 > count - 1 || !narrow_run(list, e + centre, 5, false)) return false;
  int d[12];
  for (int k = 0; k < 6; ++k) d[k] = left.digits[k];
  if (!right_half(list, e, count, centre + 5, 6, d + 6)) return false;
  return check_digit_ok(d, 12) && push_digits(d, 11, t) && t.length >= c.length;
}

// UPC-E's six digits as the 11 digits of UPC-A (number system 0), by the
// last digit.
void expand_upce(const int* s, int* out) {
  const int last = s[5];
  int k = 0;
  out[k++] = 0;
  auto put = [&](std::initializer_list<int> digits) {
    for (int v : digits) out[k++] = v;
  };
  if (last <= 2) {
    put({s[0], s[1], last, 0, 0, 0, 0, s[2], s[3], s[4]});
  } else if (last == 3) {
    put({s[0], s[1], s[2], 0, 0, 0, 0, 0, s[3], s[4]});
  } else if (last == 4) {
    put({s[0], s[1], s[2], s[3], 0, 0, 0, 0, 0, s[4]});
  } else {
    put({s[0], s[1], s[2], s[3], s[4], 0, 0, 0, 0, last});
  }
}

bool upce_chars(ScanContext& c, const int16_t* e, int count, int start, BarClassList list, size_t, DecodedText& t) {
  Left left;
  const int p = start + 3;
  if (!left_half(list, e, count, p, 6, false, left)) return false;
  const int guard = p + 24;
  if (guard + 6 > count - 1 || !narrow_run(list, e + guard, 6, false)) return false;
  const int check = upce_check_digit(left.parity);
  if (check < 0) return false;
  int d[12];
  expand_upce(left.digits, d);
  d[11] = check;
  return check_digit_ok(d, 12) && push_digits(d, 11, t) && t.length >= c.length;
}

}  // namespace

int BarDecodeEan(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 38, ean_chars);
}
int BarDecodeUpcA(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 59, upca_chars);
}
int BarDecodeUpcE(ScanContext& c, int16_t* e, int count, int start) {
  return decoder_frame(c, e, count, start, 33, upce_chars);
}

}  // namespace bar
