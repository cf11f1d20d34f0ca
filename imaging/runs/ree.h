#pragma once
// Run-transition lines (ZGCOMPREE): per line the ascending 16-bit columns at
// which the pixel value changes, the first one starting a black run, closed by
// copies of the line width. Black runs are [p0, p1), [p2, p3) ...; a run start
// at or beyond the width ends the line. A record puts its byte length, which
// counts itself, in front of the positions.
//
// Spans here are the memory a caller really has: no primitive reads or writes
// outside them. A line that runs out of its span before a run start at or
// beyond the width is refused with -22 (ZERR_BAD_DATA); an output span too
// small for what must be written gives -27 (ZERR_BUFFER_SMALL).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zerr.h"

namespace imglib::runs {

// Copies of the width the encoder writes after the positions (L = 2 x
// positions + 12). Every line carries at least four, and readers never look
// further than that past the last position.
inline constexpr size_t kEncoderCopies = 5;
inline constexpr size_t kMinCopies = 4;

// Columns are 16-bit, and so is a record's length.
inline constexpr uint32_t kMaxWidth = 0xFFFF;
inline constexpr uint32_t kMaxRecordBytes = 0xFFFF;

// Up to this width the record of any line, a change at every column and
// then the copies, has a 16-bit length, with room for one more change.
inline constexpr uint32_t kWidthAnyRecordFits = (kMaxRecordBytes - 2 * kEncoderCopies - 2) / 2 - 1;

// The empty (all-white) record: L = 10 and four copies of the width.
inline constexpr uint16_t kEmptyRecordBytes = 10;

// Bytes of a raw bitonal line: 8 pixels a byte, the first in the top bit.
constexpr size_t raw_bytes(uint32_t width) { return (size_t{width} + 7) / 8; }

// Entries the encoder may write: a position at every column and one at the
// width (positions are distinct and never above the width), then the copies.
constexpr size_t encoded_entries(uint32_t width) { return size_t{width} + 1 + kEncoderCopies; }

// Bytes the library gives a work line of positions (width x 2 + 76): room for
// encoded_entries() with the two zero entries kept in front of the positions,
// so that a reader may step one entry back.
constexpr size_t work_line_bytes(uint32_t width) { return size_t{width} * 2 + 76; }

// Entries a reader of a well-formed line of this width needs at most: at most
// width + 1 ascending positions, the copy that ends an open last run and the
// copy that ends the line.
constexpr size_t reader_entries(uint32_t width) { return size_t{width} + 3; }

// The entries after a record's length word, as many as the length says;
// nothing when the length is below 2 or exceeds the span.
std::optional<std::span<const uint16_t>> record_entries(std::span<const uint16_t> record);

// Encodes the first `width` pixels of a raw line into positions followed by
// five copies of the width; `count` gets the number of positions (without the
// copies). Reads only raw_bytes(width) bytes; bits after the last pixel in its
// byte are read as pixels, and positions they make beyond the width are
// dropped. `out` must hold encoded_entries(width). -24 for a width above
// kMaxWidth, -27 for a short raw line or output; nothing is written then.
ZERR encode(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> out, size_t& count);

// As encode(), giving the record length L = 2 x positions + 12 of the line.
// -24 also when L would not fit 16 bits (widths above 32760 only); nothing is
// written then.
ZERR encode_line(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> out, uint16_t& length);

// As encode_line(), into a record: record[0] is L and the positions start at
// record[1]; the record needs encoded_entries(width) + 1 entries.
ZERR encode_record(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> record);

// Sets the black runs of the positions into a raw line that the caller
// cleared (only bits are set). Touches only raw_bytes(width) bytes; a run end
// beyond the width stops at the width. -27 when raw is shorter than a line,
// -22 when the positions end without a run start at or beyond the width (the
// runs before it are set).
ZERR expand(std::span<const uint16_t> positions, uint32_t width, std::span<uint8_t> raw);

// Index of the entry that ends the line's last black run: an odd position, or
// the first copy of the width when the run reaches the right edge; 0 for an
// empty line. Nothing when no entry at or beyond the width follows the last
// position within the span.
std::optional<size_t> last_run(std::span<const uint16_t> positions, uint32_t width);

// Mirrors a record left to right into `out`, whose length becomes L + 2 (the
// rest after the positions filled with copies of the width); an empty line is
// copied as it is. `out` must not overlap the record. -22 for a malformed
// record, -27 when out is short, -24 when L + 2 would not fit 16 bits.
ZERR mirror(std::span<const uint16_t> record, std::span<uint16_t> out, uint32_t width);

// Lines as pairs: the black runs of a line as (start, end) pairs in order,
// ends exclusive, a run that reaches the right edge ending at the width; a
// run whose end is not after its start holds no black. A line ends where its
// span does or at a start at or beyond the width. The records' positions
// read the same way (an open last run ends at the first copy of the width).

// The union (black where either line is) and the intersection (black where
// both are; runs that only touch give none) of two lines as pairs, written
// to `out` as ascending positions, touching runs joined, every run closed
// (a run to the edge ends at the width). `out` needs a.size() + b.size()
// entries; returns how many were written. Runs that do not ascend in a line
// never make the output descend.
size_t unite_pairs(std::span<const uint16_t> a, std::span<const uint16_t> b, uint16_t* out, uint32_t width);
size_t intersect_pairs(std::span<const uint16_t> a, std::span<const uint16_t> b, uint16_t* out, uint32_t width);

// The union (intersection) of the black pixels of two records, encoded into
// `out` as encode_record writes a line: the positions, then five copies of
// the width. `out` needs encoded_entries(width) + 1 entries (-27). -22 for a
// malformed record (one whose positions end without a start at or beyond the
// width), -24 for a width above kMaxWidth.
ZERR unite(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width);
ZERR intersect(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width);

// The record of the same line with its colours swapped, into `out` (which
// must not overlap it): a change at column 0 is dropped, or one is put in
// front, so the length becomes L - 2 or L + 2. `out` needs L / 2 + 1
// entries (-27). -22 for a record without positions, -24 when L + 2 would
// not fit 16 bits.
ZERR negate_record(std::span<const uint16_t> record, std::span<uint16_t> out);

// A copy of a record in a block of L + 10 bytes (the extra bytes zero), for
// an edit that may grow the line. -22 for a malformed record.
ZERR copy_record(std::span<const uint16_t> record, std::vector<uint16_t>& out);

struct BlackRun {
  bool found = false;
  uint16_t start = 0;
  uint16_t end = 0;
  size_t index = 0;  // entry of the run's start within the positions
};

// The first black run that ends at or after column a, when it starts at or
// before column b (at or before a when b is below a); otherwise not found.
BlackRun find_black_run(std::span<const uint16_t> positions, uint32_t a, uint32_t b, uint32_t width);

// What the mapping does with a run that maps to less than one column.
enum class ShortRuns { keep, drop };

// Maps the positions of a source line through a column table (one
// destination column per source column, indexed by source column) into
// destination positions closed by four copies of the destination width. Runs
// that end at or before `first_column` are skipped; a run whose mapped start
// is not beyond the previous mapped end joins it; a run mapped to 0 at both
// ends is dropped; a run that maps to no column is widened to one column
// (keep) or dropped (drop). A source end at or beyond the source width maps
// to the destination width. -24 when the table has fewer than src_width
// entries or a width is above kMaxWidth, -27 when dst is short, -22 for
// malformed source positions.
ZERR map_positions(std::span<const uint16_t> table, std::span<const uint16_t> src, std::span<uint16_t> dst,
                   uint32_t src_width, uint32_t dst_width, uint32_t first_column, ShortRuns mode);

// Adds `weight` (1, or 2 for the second variant) for every black pixel to the
// byte of its group of four columns (column / 4); sums wrap at 256. `sums`
// needs (width + 3) / 4 bytes (-27). -22 for malformed positions.
ZERR accumulate_gray(std::span<uint8_t> sums, std::span<const uint16_t> positions, uint32_t width,
                     unsigned weight);

}  // namespace imglib::runs
