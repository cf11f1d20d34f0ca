#pragma once
// What the ruled-line removals share: their parameters, the tables of the
// lines they report, and spans of black with narrow gaps bridged.

#include <algorithm>
#include <cstdint>

#include "run_image.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::enhance {

struct LineParams {
  uint32_t min_length = 0;  // along the line
  uint32_t max_thickness = 0;
  uint32_t max_gap = 0;
  uint32_t edge_clean = 0;
  bool protect = false;
  uint32_t char_max_width = 0;
  uint32_t char_min_height = 0;

  // -24 for a negative value.
  static ZERR from(LONG length, LONG thickness, LONG gap, LONG edge, BOOL protect, LONG char_width,
                   LONG char_height, LineParams& out) {
    for (LONG v : {length, thickness, gap, edge, char_width, char_height})
      if (v < 0) return ZERR_BAD_PARAM;
    out = {uint32_t(length), uint32_t(thickness), uint32_t(gap), uint32_t(edge), protect != 0, uint32_t(char_width),
           uint32_t(char_height)};
    return ZERR_OK;
  }
};

// The geometry tables a caller gave, filled up to their capacity.
struct LineTables {
  DWORD* count;
  DWORD* starts;
  DWORD* tops;
  DWORD* widths;
  DWORD* lengths;
  DWORD capacity;
  DWORD found = 0;

  void add(uint32_t start, uint32_t top, uint32_t width, uint32_t length) {
    if (found < capacity) {
      if (starts != nullptr) starts[found] = start;
      if (tops != nullptr) tops[found] = top;
      if (widths != nullptr) widths[found] = width;
      if (lengths != nullptr) lengths[found] = length;
    }
    ++found;
    if (count != nullptr) *count = found;
  }
};

struct Span {
  uint32_t start = 0, end = 0;
  uint32_t length() const { return end - start; }
};

// The run from entry i on, with the following runs whose white gap is at
// most `gap` bridged; its start is at least `from`.
inline Span bridged(Positions p, size_t i, uint32_t from, uint32_t gap, uint32_t width) {
  Span s{std::max<uint32_t>(p[i], from), run_end(p, i, width)};
  for (i += 2; i < p.size() && p[i] - s.end <= gap; i += 2) s.end = run_end(p, i, width);
  return s;
}

// The black at column x reaching right, gaps bridged; empty when x is white.
inline Span span_at(Positions p, uint32_t x, uint32_t gap, uint32_t width) {
  const size_t i = first_run_ending_from(p, x + 1, width);
  if (i >= p.size() || p[i] > x) return {};
  return bridged(p, i, x, gap, width);
}

}  // namespace imglib::enhance
