#pragma once
// Line encoders of the facsimile codings. Lines are run-transition lines:
// ascending columns at which the colour changes (the first change going to
// black), ended by a column at or beyond the width. The compressor owns the
// lines (the current one and the one coded before it, all white at the
// start) and the bit writer, and calls `LineEncoder::encode` once per line
// and `LineEncoder::finish` after the last.
//
// The encoders read no entry past the span they are given (a line without a
// closing width is closed by its end) and treat columns beyond the width as
// the width, so a malformed line can give wrong pixels but never a fault.

#include <cstdint>
#include <span>

#include "codecs/bit_writer.h"
#include "zerr.h"

namespace imglib::ccitt {

// One line as modified Huffman runs, white first.
void encode_1d(std::span<const uint16_t> line, unsigned width, BitWriter& writer);

// One line coded two-dimensionally against the reference line (pass,
// vertical and horizontal modes; never extension codes).
void encode_2d(std::span<const uint16_t> ref, std::span<const uint16_t> line, unsigned width, BitWriter& writer);

// The framing of one format: end-of-line codes, tag bits, byte alignment,
// `uKFactor` groups and the end-of-data codes.
class LineEncoder {
 public:
  // `format` is ZGCOMPG31D, ZGCOMPG32D, ZGCOMPTIFF2 or ZGCOMPG4; `k_factor`
  // (G3 2D only) is the number of lines of a group, the first coded 1D; 0
  // and 1 code every line 1D.
  LineEncoder(uint32_t format, unsigned width, unsigned k_factor = 0)
      : format_(format), width_(width), k_factor_(k_factor) {}

  // ZERR_BAD_PARAM for an unknown format or a width of 0 or above kMaxWidth.
  ZERR validate() const;

  // A new image: the next line is the first of a group.
  void start() { line_in_group_ = 0; }

  // Codes `line` (with `ref`, the line coded before it, for the 2D formats).
  // Returns the writer's status.
  ZERR encode(std::span<const uint16_t> ref, std::span<const uint16_t> line, BitWriter& writer);

  // Appends the end-of-data codes, pads to a byte and stores every byte.
  ZERR finish(BitWriter& writer);

 private:
  uint32_t format_;
  unsigned width_;
  unsigned k_factor_;
  unsigned line_in_group_ = 0;
};

}  // namespace imglib::ccitt
