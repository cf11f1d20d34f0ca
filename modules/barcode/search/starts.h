#pragma once
// The forward and backward start tests of the two-width symbologies, under
// one width-class hypothesis, on the elements from a candidate start (the
// list carries the stop value 2000 behind its last element).

#include <cstdint>

#include "engine/classes.h"
#include "engine/engine.h"

namespace bar {

using StartTest = bool (*)(const BarClassRanges&, const int16_t*);
struct StartTests {
  StartTest forward, backward;
};
const StartTests& start_tests(Symbology s);
// Code 128, EAN-13, UPC-A, UPC-E and Code 93 (null for the others).
const StartTests* four_width_start_tests(Symbology s);

// A valid pair, character or digit at e under r (forward order).
int interleaved_pair(const BarClassRanges& r, const int16_t* e);  // 10 × first + second, or -1
int linear_digit(const BarClassRanges& r, const int16_t* e, bool reversed);
char codabar_at(const BarClassRanges& r, const int16_t* e, bool reversed);
char code39_at(const BarClassRanges& r, const int16_t* e);

}  // namespace bar
