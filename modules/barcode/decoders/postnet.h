#pragma once
// The POSTNET reader: rows of evenly spaced bars whose heights (tall or
// short against the first, frame, bar) carry the digits.

#include <cstdint>

#include "engine/context.h"

namespace bar {

constexpr int kPostnetMaxBars = 62;

// Rows for orientation bits 1 and 2, then columns for 4 and 8: 0 when a
// code was read (text, line, position, orientation and lines tried in the
// context), non-zero otherwise.
int BarPostnetSearch(ScanContext& c);

// The digits of a bar row (both frame bars counted in `bars`), read from
// the last bar when `reversed`: their number, with the text (check digit
// left out) in `text`; 0 when a group is no digit or the digit sum is no
// multiple of 10.
int BarPostnetDigits(const int16_t* heights, int bars, bool reversed, char* text);

// One digit of five heights (first bar first, or last first when
// `reversed`): -1 unless exactly two exceed the threshold.
int BarPostnetDigit(const int16_t* heights, int threshold, bool reversed);

}  // namespace bar
