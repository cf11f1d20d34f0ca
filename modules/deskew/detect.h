#pragma once
// Measuring a bitonal page's skew from the vertical alignment of black runs
// in eight sample columns, or in eight sample rows for pages whose text runs
// vertically.

#include <cstdint>

namespace skw {

// A page of raw lines: 8 pixels a byte, the first in the top bit, 1 black.
struct RawPage {
  uint8_t* const* lines = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytes() const { return (width + 7) / 8; }
};

// The value that says no skew was found.
constexpr int kNotFound = 7085;

struct Skew {
  bool measured = false;   // the page was wide enough to measure
  bool detected = false;   // a value was found
  bool landscape = false;  // the row pass gave it
  int pitch = 0;           // P: lines over which the page drops by one, times 10, signed
};

// Measures the page. Every table lives in the call.
Skew detect(const RawPage& page);

// The angle in tenths of a degree of a pitch: |trunc(atan(10 / P) x 1800 / pi)|.
uint32_t angle_tenths(int pitch);

}  // namespace skw
