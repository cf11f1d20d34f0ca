// Start tests and the character readers they share with the decoders.

#include "search/starts.h"

#include <algorithm>

#include "decoders/two_width.h"

namespace bar {
namespace {

// Tests whether widths fit the start of a two-width symbology, or its stop met from behind, under
// one set of class ranges. start_tests hands out the forward and backward test as a pair. The 2 of
// 5 and Codabar tests also demand valid data next to the start or stop, using the readers at the
// end, which turn wide and narrow patterns into a value and give -1 or 0 when there is none.
bool narrow(const BarClassRanges& r, bool isBar, int w) { return width_class(r, isBar, w) == 0; }
bool wide(const BarClassRanges& r, bool isBar, int w) { return width_class(r, isBar, w) == 1; }

bool i25_forward(const BarClassRanges& r, const int16_t* e) {
  for (int i = 0; i < 4; ++i) {
    if (!narrow(r, (i & 1) == 0, e[i])) return false;
  }
  return interleaved_pair(r, e + 4) >= 0;
}

bool i25_backward(const BarClassRanges& r, const int16_t* e) {
  if (!narrow(r, true, e[0]) || !narrow(r, false, e[1]) || !wide(r, true, e[2])) return false;
  int16_t pair[10];
  // Turns the ten elements after the stop round, e[12] first and e[3] last, so that bars stay on
  // even indexes and interleaved_pair can read them forwards.
  for (int k = 0; k < 10; ++k) pair[k] = e[12 - k];
  return interleaved_pair(r, pair) >= 0;
}

bool l25_forward(const BarClassRanges& r, const int16_t* e) {
  // The first space may be of any class. A digit spans ten elements, so the second starts at e +
  // 14 and the test reads as far as e[22].
  return narrow(r, true, e[0]) && width_class(r, false, e[1]) >= 0 && narrow(r, true, e[2]) &&
         linear_digit(r, e + 4, false) >= 0 && linear_digit(r, e + 14, false) >= 0;
}

bool l25_backward(const BarClassRanges& r, const int16_t* e) {
  return narrow(r, true, e[0]) && narrow(r, false, e[1]) && wide(r, true, e[2]) &&
         linear_digit(r, e + 4, true) >= 0 && linear_digit(r, e + 14, true) >= 0;
}

bool c39_forward(const BarClassRanges& r, const int16_t* e) {
  return element_pattern(r, e, 9, true, 1, false) == kCode39Star;
}

bool c39_backward(const BarClassRanges& r, const int16_t* e) {
  return element_pattern(r, e, 9, true, 1, true) == kCode39Star;
}

bool is_codabar_end(char ch) { return ch >= 'A' && ch <= 'D'; }

bool cb_forward(const BarClassRanges& r, const int16_t* e) {
  // e[7] is the gap between characters, held to the upper limit of a wide bar; any valid character
  // may follow it.
  return is_codabar_end(codabar_at(r, e, false)) && std::max<int>(e[7], 2) <= r.bar[1].max &&
         codabar_at(r, e + 8, false) != 0;
}

bool cb_backward(const BarClassRanges& r, const int16_t* e) {
  return is_codabar_end(codabar_at(r, e, true)) && std::max<int>(e[7], 2) <= r.bar[1].max &&
         codabar_at(r, e + 8, true) != 0;
}

constexpr StartTests kI25{i25_forward, i25_backward};
constexpr StartTests kL25{l25_forward, l25_backward};
constexpr StartTests kC39{c39_forward, c39_backward};
constexpr StartTests kCodabarTests{cb_forward, cb_backward};

}  // namespace

const StartTests& start_tests(Symbology s) {
  switch (s) {
    case kInterleaved25: return kI25;
    case kLinear25: return kL25;
    case kCodabar: return kCodabarTests;
    // kCode39 has no case of its own and is served here.
    default: return kC39;
  }
}

int interleaved_pair(const BarClassRanges& r, const int16_t* e) {
  const int bars = element_pattern(r, e, 5, true, 2, false);
  const int spaces = element_pattern(r, e + 1, 5, false, 2, false);
  if (bars < 0 || spaces < 0) return -1;
  const int first = two_of_five_digit(bars), second = two_of_five_digit(spaces);
  // Bars give the tens and spaces the units: 4 in the bars and 7 in the spaces make 47.
  return first < 0 || second < 0 ? -1 : first * 10 + second;
}

int linear_digit(const BarClassRanges& r, const int16_t* e, bool reversed) {
  const int bars = element_pattern(r, e, 5, true, 2, reversed);
  // Only the five bars, e[0] to e[8] in steps of two, are read.
  return bars < 0 ? -1 : two_of_five_digit(bars);
}

char codabar_at(const BarClassRanges& r, const int16_t* e, bool reversed) {
  const int p = element_pattern(r, e, 7, true, 1, reversed);
  const char ch = p < 0 ? 0 : codabar_char(p);
  // A pattern that fits the ranges but spells no character also goes on to the second attempt.
  if (ch != 0) return ch;
  // Two or three of the seven are wide.
  const int own = own_pattern(r, e, 7, 1, reversed, 2, 3);
  return own < 0 ? 0 : codabar_char(own);
}

char code39_at(const BarClassRanges& r, const int16_t* e) {
  const int p = element_pattern(r, e, 9, true, 1, false);
  const char ch = p < 0 ? 0 : code39_char(p);
  if (ch == '$' || ch == '/' || ch == '+' || ch == '%') {
    // No wide bar: every narrow element 2 pixels below the narrowest wide.
    int narrowMax = 0, wideMin = 32767;
    for (int i = 0; i < 9; ++i) {
      const int w = std::max<int>(e[i], 2);
      // The first element sits in bit 8, and a set bit means wide.
      if ((p >> (8 - i)) & 1) {
        wideMin = std::min(wideMin, w);
      } else {
        narrowMax = std::max(narrowMax, w);
      }
    }
    // With a widest narrow of 5, a narrowest wide of 7 passes and 6 is rejected.
    if (narrowMax > wideMin - 2) return 0;
  }
  return ch;
}

}  // namespace bar
