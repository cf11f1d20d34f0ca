#pragma once
// Character tables and element tests of the four-width symbologies (Code
// 128, Code 93, UPC and EAN): elements of 1 to 4 modules.

#include <cstdint>

#include "engine/classes.h"

namespace bar {

// An element's modules (1 to 4) under one hypothesis, 0 when it is in no
// class. A width of 1 counts as 2.
inline int modules_of(const BarClassRanges& r, bool isBar, int w) {
  if (w == 1) w = 2;
  const ClassRange* k = r.of(isBar);
  for (int m = 0; m < 4; ++m) {
    if (k[m].holds(w)) return m + 1;
  }
  return 0;
}

// The module counts of n elements as 2-bit digits (modules - 1, the first
// element highest); element 0 is a bar when `firstBar`; `reversed` takes
// them from the last. -1 when one is in no class.
int module_key(const BarClassRanges& r, const int16_t* e, int n, bool firstBar, bool reversed);

// Code 128: the value (0 to 102, 103 for the stop's first six elements) of
// a 6-element key, -1 for none; the start code set (0 A, 1 B, 2 C) of a key.
int code128_value(int key);
int code128_start(int key);
constexpr int kCode128Stop = 103;

// Code 93: the value (0 to 46, 47 for start/stop) of a 6-element key, -1.
int code93_value(int key);
constexpr int kCode93StartStop = 47;
// The character of values 0 to 42.
char code93_char(int value);

// UPC/EAN: the digit of a 4-element key read as an L or R pattern (0 to
// 9) or as a G pattern (0x10 | digit), -1 for none.
int upc_digit(int key);
constexpr int kEvenParity = 0x10;
// The EAN-13 leading digit of the six left digits' parity (G = 1, first
// digit highest), and the UPC-E check digit (number system 0) of the six
// digits' parity; -1 for none.
int ean_leading_digit(int parity);
int upce_check_digit(int parity);

// The value of the six-element character at e (bar first) under the
// first entry of the list that `lookup` gives one for; -1 for none. `used`
// is that entry.
inline int character_at(BarClassList list, const int16_t* e, int (*lookup)(int), size_t& used) {
  for (size_t j = 0; j < list.size(); ++j) {
    const int v = lookup(module_key(list[j], e, 6, true, false));
    if (v >= 0) {
      used = j;
      return v;
    }
  }
  return -1;
}

}  // namespace bar
