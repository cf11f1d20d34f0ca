#pragma once
// Character tables and element tests of the two-width symbologies.

#include <cstdint>

#include "engine/classes.h"

namespace bar {

// An element's class under one hypothesis: 0 narrow, 1 wide, -1 neither.
// A width of 1 counts as 2.
inline int width_class(const BarClassRanges& r, bool isBar, int w) {
  if (w == 1) w = 2;
  const ClassRange* k = r.of(isBar);
  if (k[0].holds(w)) return 0;
  if (k[1].holds(w)) return 1;
  return -1;
}

// The wide/narrow pattern of n elements (first element MSB), the first a bar
// when `firstBar`; `step` 2 takes every other element (bars only);
// `reversed` reads them from the last. -1 when one is in no class.
int element_pattern(const BarClassRanges& r, const int16_t* e, int n, bool firstBar, int step, bool reversed);

// The wide/narrow pattern of n elements (as element_pattern) from their own
// widths, for elements that straddle r's fixed classes: the `wideLo` to
// `wideHi` widest are wide (the count with the clearest gap kept) when they
// stand clearly apart from the rest and the two groups' averages lie in r's
// narrow and wide classes. -1 otherwise.
int own_pattern(const BarClassRanges& r, const int16_t* e, int n, int step, bool reversed, int wideLo, int wideHi);

// Code 39: the character of a 9-element pattern, 0 for none.
char code39_char(int pattern);
int code39_value(char ch);  // 0 to 42, -1 for none
constexpr int kCode39Star = 0x094;

// Interleaved and linear 2 of 5: the digit of a 5-element pattern, -1.
int two_of_five_digit(int pattern);

// Codabar: the character of a 7-element pattern, 0 for none; its value.
char codabar_char(int pattern);
int codabar_value(char ch);

}  // namespace bar
