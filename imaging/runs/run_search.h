#pragma once
// Searches in the positions of a run-transition line (the ascending columns
// below the width: black runs [p0, p1), [p2, p3) ...; an odd count means the
// last run reaches the right edge).

#include <cstddef>
#include <cstdint>
#include <span>

namespace imglib::runs {

// The end of the run that starts at entry i (the width when it is open).
inline uint32_t run_end(std::span<const uint16_t> p, size_t i, uint32_t width) {
  return i + 1 < p.size() ? p[i + 1] : width;
}

// Index of the first run (an even entry) that ends at or after column a;
// p.size() or more when none does.
size_t first_run_ending_from(std::span<const uint16_t> p, uint32_t a, uint32_t width);

// As first_run_ending_from, searching outwards from entry `hint`: lines
// next to each other have their runs at about the same entries, so a hint
// from the line before finds the run in a step or two.
size_t first_run_ending_near(std::span<const uint16_t> p, uint32_t a, uint32_t width, size_t hint);

// The count of positions below the width in a stored record (its length
// word first), when they ascend strictly and a column at or beyond the width
// closes them within the record as its length word gives it; -1 otherwise.
// Reads only record[0] and the entries the length word covers.
long checked_count(const uint16_t* record, uint32_t width);

}  // namespace imglib::runs
