#pragma once
// The positions of a stored run-transition line that lie before its width,
// read defensively: no further than the record's length word and the most
// a line of that width can need, and only while they do not descend. A
// null line (one never stored) reads as white.

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The columns at which two lines differ, as the edges of runs: the
// positions present in one line and not the other, ascending, and the width
// after them when their number is odd; runs are [edge 0, edge 1), [edge 2,
// edge 3) ... A position twice in one line is written twice, which adds an
// empty run or joins two runs, so the pixels covered stay those in which the
// lines differ. `out` needs a.size() + b.size() + 1 entries; returns how many
// were written. The merge has no branch on the data: neighbouring lines of a
// page share most of their positions, in no order a predictor can learn.
inline size_t difference_edges(std::span<const uint16_t> a, std::span<const uint16_t> b, uint32_t width,
                               uint16_t* out) {
  const size_t na = a.size();
  const size_t nb = b.size();
  // Lines that repeat the one below (white lines, the stems of letters) are
  // the common case and have no edges.
  if (na == nb && (na == 0 || std::memcmp(a.data(), b.data(), na * sizeof(uint16_t)) == 0)) return 0;
  size_t i = 0, j = 0, n = 0;
  while (i < na && j < nb) {
    const uint32_t x = a[i];
    const uint32_t y = b[j];
    const uint32_t below = x < y;
    const uint32_t above = y < x;
    out[n] = static_cast<uint16_t>(below ? x : y);
    n += below | above;
    i += above ^ 1;
    j += below ^ 1;
  }
  for (; i < na; ++i) out[n++] = a[i];
  for (; j < nb; ++j) out[n++] = b[j];
  uint16_t* o = out + n;
  if ((o - out) & 1) *o++ = static_cast<uint16_t>(width);
  return static_cast<size_t>(o - out);
}

}  // namespace imglib::runs
