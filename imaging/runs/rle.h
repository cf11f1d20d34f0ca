#pragma once
// RLE8 and RLE4 (ZGCOMPRLE8, ZGCOMPRLE4): the run codings of
// device-independent bitmaps, decoded a line at a time into one byte per
// pixel (RLE4 nibbles become bytes 0 to 15).
//
// Pairs (count, value): a count above 0 repeats the value count pixels (RLE4:
// its high and low nibbles alternately, high first). Count 0 escapes: 0 end of
// line, 1 end of bitmap, 2 delta (dx, dy follow), 3 or more an absolute run of
// that many pixels (RLE4: nibbles, high first) padded to a 16-bit boundary.

#include <cstddef>
#include <cstdint>
#include <span>

#include "zerr.h"

namespace imglib::runs {

// Kept by the decompressor between lines.
struct RleState {
  bool delta_pending = false;  // a delta moved down: lines are skipped
  uint32_t delta_x = 0;        // column where decoding resumes on the target line
  uint32_t delta_y = 0;        // lines still to move down
  bool end_of_bitmap = false;  // every later line is 0
};

// Decodes one line from coded[offset]; offset moves past what was read and
// never past the data. Pixels that no code sets are 0. A delta moves dx
// columns right and dy lines down, as the bitmap format defines it: the lines
// passed over are 0 and decoding resumes on the target line at the delta's
// column. A full line also consumes an end-of-line pair that follows it.
// Result 0, or -22 "Compressed data error" for a run or delta that passes the
// line's end or coded data that ends before the line does (the rest of the
// line is then 0); nothing is written outside the line.
ZERR rle8_decode_line(std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& state);
ZERR rle4_decode_line(std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& state);

}  // namespace imglib::runs
