#pragma once
// Bitonal pages as raw rows (8 pixels a byte, first pixel in the top bit,
// 1 black) and a fast conversion between raw rows and run-transition lines,
// for tests and benchmarks of the line coders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imgtest {

struct Page {
  unsigned width = 0;
  unsigned height = 0;
  size_t stride = 0;  // bytes a row: (width + 7) / 8
  std::vector<uint8_t> bits;

  Page() = default;
  Page(unsigned w, unsigned h) : width(w), height(h), stride((w + 7) / 8), bits(stride * h) {}
  uint8_t* row(unsigned y) { return bits.data() + stride * y; }
  const uint8_t* row(unsigned y) const { return bits.data() + stride * y; }
  bool pixel(unsigned x, unsigned y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void set(unsigned x, unsigned y) { row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
  // Clears the unused bits after the last pixel of every row.
  void clear_padding();
  bool operator==(const Page& o) const = default;
};

// Entries a line of `width` may take (every column, the width and copies).
constexpr size_t line_entries(unsigned width) { return size_t{width} + 8; }

// The changes of a raw row (stride bytes) followed by five copies of the
// width; returns the number of entries written. `out` holds
// line_entries(width) entries.
size_t raw_to_changes(const uint8_t* row, unsigned width, uint16_t* out);

// Sets the black runs of a line into a row of (width + 7) / 8 bytes, which
// it clears first.
void changes_to_raw(const uint16_t* changes, unsigned width, uint8_t* row);

// An all-white line: four copies of the width.
std::vector<uint16_t> white_line(unsigned width);

// The first row at which two pages differ, or -1.
long first_difference(const Page& a, const Page& b);

}  // namespace imgtest
