// Start tests of the four-width symbologies: forwards the start pattern and
// the first character(s), backwards the stop (or end guard) turned round
// and the last character(s) turned round.

#include "decoders/four_width.h"
#include "search/starts.h"

namespace bar {
namespace {

bool modules_are(const BarClassRanges& r, const int16_t* e, int n, bool firstBar, int modules) {
  for (int i = 0; i < n; ++i) {
    if (modules_of(r, ((i & 1) == 0) == firstBar, e[i]) != modules) return false;
  }
  return true;
}

bool c128_forward(const BarClassRanges& r, const int16_t* e) {
  if (code128_start(module_key(r, e, 6, true, false)) < 0) return false;
  const int v = code128_value(module_key(r, e + 6, 6, true, false));
  return v >= 0 && v < kCode128Stop;
}

// The stop turned round: bar 2, space 1, bar 1, space 1, bar 3, space 3, bar 2.
bool c128_backward(const BarClassRanges& r, const int16_t* e) {
  constexpr int kStopReversed[] = {2, 1, 1, 1, 3, 3, 2};
  for (int i = 0; i < 7; ++i) {
    if (modules_of(r, (i & 1) == 0, e[i]) != kStopReversed[i]) return false;
  }
  const int v = code128_value(module_key(r, e + 7, 6, false, true));
  return v >= 0 && v < kCode128Stop;
}

bool guard_at(const BarClassRanges& r, const int16_t* e) { return modules_are(r, e, 3, true, 1); }

// A left digit (space first) forwards, or a digit read turned round.
int digit_at(const BarClassRanges& r, const int16_t* e, bool firstBar, bool reversed) {
  return upc_digit(module_key(r, e, 4, firstBar, reversed));
}

bool ean_forward(const BarClassRanges& r, const int16_t* e) {
  if (!guard_at(r, e)) return false;
  const int first = digit_at(r, e + 3, false, false);
  return first >= 0 && (first & kEvenParity) == 0 && digit_at(r, e + 7, false, false) >= 0;
}

// The end guard and the last two right-hand digits turned round (the
// digits then start with a space and read as L patterns).
bool right_backward(const BarClassRanges& r, const int16_t* e) {
  if (!guard_at(r, e)) return false;
  for (int k = 0; k < 2; ++k) {
    const int d = digit_at(r, e + 3 + 4 * k, false, true);
    if (d < 0 || (d & kEvenParity) != 0) return false;
  }
  return true;
}

bool upca_forward(const BarClassRanges& r, const int16_t* e) {
  if (!guard_at(r, e)) return false;
  for (int k = 0; k < 2; ++k) {
    const int d = digit_at(r, e + 3 + 4 * k, false, false);
    if (d < 0 || (d & kEvenParity) != 0) return false;
  }
  return true;
}

bool upce_forward(const BarClassRanges& r, const int16_t* e) {
  if (!guard_at(r, e)) return false;
  const int first = digit_at(r, e + 3, false, false);
  return first >= 0 && (first & kEvenParity) != 0 && digit_at(r, e + 7, false, false) >= 0;
}

// Six narrow elements of the end guard (from its last bar), then the last
// two digits turned round.
bool upce_backward(const BarClassRanges& r, const int16_t* e) {
  return modules_are(r, e, 6, true, 1) && digit_at(r, e + 6, true, true) >= 0 && digit_at(r, e + 10, true, true) >= 0;
}

bool c93_forward(const BarClassRanges& r, const int16_t* e) {
  if (code93_value(module_key(r, e, 6, true, false)) != kCode93StartStop) return false;
  const int v = code93_value(module_key(r, e + 6, 6, true, false));
  return v >= 0 && v < kCode93StartStop;
}

// The termination bar, the start/stop character and the last character,
// turned round.
bool c93_backward(const BarClassRanges& r, const int16_t* e) {
  if (modules_of(r, true, e[0]) != 1) return false;
  if (code93_value(module_key(r, e + 1, 6, false, true)) != kCode93StartStop) return false;
  const int v = code93_value(module_key(r, e + 7, 6, false, true));
  return v >= 0 && v < kCode93StartStop;
}

}  // namespace

const StartTests* four_width_start_tests(Symbology s) {
  static constexpr StartTests kCode128Tests{c128_forward, c128_backward};
  static constexpr StartTests kEanTests{ean_forward, right_backward};
  static constexpr StartTests kUpcATests{upca_forward, right_backward};
  static constexpr StartTests kUpcETests{upce_forward, upce_backward};
  static constexpr StartTests kCode93Tests{c93_forward, c93_backward};
  switch (s) {
    case kCode128:
      return &kCode128Tests;
    case kEan13:
      return &kEanTests;
    case kUpcA:
      return &kUpcATests;
    case kUpcE:
      return &kUpcETests;
    case kCode93:
      return &kCode93Tests;
    default:
      return nullptr;
  }
}

}  // namespace bar
