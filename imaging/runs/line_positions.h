#pragma once
// The positions of a stored run-transition line that lie before its width,
// read defensively: no further than the record's length word and the most
// a line of that width can need, and only while they do not descend. A
// null line (one never stored) reads as white.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runs/ree.h"

namespace imglib::runs {

inline std::span<const uint16_t> line_positions(const void* line, uint32_t width) {
  if (line == nullptr) return {};
  const auto* record = static_cast<const uint16_t*>(line);
  size_t entries = record[0] / 2;
  entries = entries > 0 ? entries - 1 : 0;
  if (entries > reader_entries(width)) entries = reader_entries(width);
  const uint16_t* positions = record + 1;
  size_t count = 0;
  uint16_t previous = 0;
  while (count < entries && positions[count] < width && positions[count] >= previous) previous = positions[count++];
  return {positions, count};
}

// Calls run(start, end) for each black run [start, end) of the pixels in
// which two lines differ: the positions present in one line and not the
// other (a position twice in a line counts twice and cancels).
template <class Run>
void for_each_difference(std::span<const uint16_t> a, std::span<const uint16_t> b, uint32_t width, Run&& run) {
  size_t i = 0, j = 0;
  bool open = false;
  uint32_t start = 0;
  while (i < a.size() || j < b.size()) {
    const uint32_t next_a = i < a.size() ? a[i] : UINT32_MAX;
    const uint32_t next_b = j < b.size() ? b[j] : UINT32_MAX;
    const uint32_t value = next_a < next_b ? next_a : next_b;
    unsigned count = 0;
    while (i < a.size() && a[i] == value) ++i, ++count;
    while (j < b.size() && b[j] == value) ++j, ++count;
    if ((count & 1) == 0) continue;
    if (!open) {
      start = value;
    } else {
      run(start, value);
    }
    open = !open;
  }
  if (open) run(start, width);
}

}  // namespace imglib::runs
