#pragma once
// Line decoders of the facsimile codings: G3 one-dimensional, G3
// two-dimensional, TIFF modified Huffman and G4, each turning the coded
// bits of one line into a run-transition line: ascending columns at which
// the colour changes, the first change going to black, ended by copies of
// the width.
//
// The caller (the decompressor) owns the lines and the coded bytes and calls
// `decode_line` once per line, with the line decoded last as the reference
// (an all-white line at the start of an image or tile). Coded bytes may
// arrive in pieces: when a line runs past the bytes attached to the reader
// and the reader is not final, the reader is put back to the start of the
// line and `kNeedData` is returned; the caller attaches the rest of its bytes
// followed by new ones (or marks the reader final) and calls again. Every
// loop is bounded by the data, so no input can hang a decoder, and no input
// can make a line longer than `line_capacity(width)` entries.

#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/bit_reader.h"
#include "codecs/ccitt_tables.h"
#include "zerr.h"

namespace imglib::ccitt {

// Not an error: the line needs bytes beyond those attached to the reader.
inline constexpr ZERR kNeedData = 1;

// Entries a decoded line may take: one per column, the width, and its
// copies.
constexpr size_t line_capacity(unsigned width) { return size_t{width} + 6; }

// Entries past a line's changes that decoding it may have written (within
// `out`): its copies of the width, and the tails of the wide stores that take
// many changes at once. A line decoded in place leaves nothing further.
inline constexpr size_t kWrittenPastChanges = 16;

// Results of the line-level routines below.
enum class LineResult {
  ok = 0,
  end_of_data = 2,  // an end-of-line code where a line should begin
  bad_line = 3,     // a code error, or runs that do not end at the width
  out_of_data = 4,  // the line runs past the attached bytes (reader not final)
};

// Decodes one line of modified Huffman runs (white first) into `out`
// (at least line_capacity(width) entries): the column after each run, then
// four more copies of the width. On `ok` *length is the record length
// (2 bytes a position, the copies and the length word).
LineResult decode_1d(BitReader& reader, std::span<uint16_t> out, unsigned width, unsigned* length);

// Decodes one two-dimensional line against `ref` (which must end with at
// least three entries at or beyond the width): the changes, ending with the
// width, then three more copies of it.
LineResult decode_2d(std::span<const uint16_t> ref, std::span<uint16_t> out, unsigned width,
                     BitReader& reader, unsigned* length);

// End-of-line search before a G3 line. Returns the tag bit that followed the
// last end-of-line code in two-dimensional mode (1: the line is coded 1D, 0:
// 2D), 0 in one-dimensional mode, 2 at the end of the page (the reader then
// left where it was), or 4 when the bytes ran out first (reader not final).
int find_eol(BitReader& reader, bool two_dimensional);

// Decodes the next line of a stream in `format` (ZGCOMPG31D, ZGCOMPG32D,
// ZGCOMPTIFF2 or ZGCOMPG4). Returns 0 with the line in `out` and its record
// length in *length; ZERR_BAD_DATA (-22) for a line that cannot be decoded;
// ZERR_END_OF_IMAGE (-19) at the end of the coded data; kNeedData as above;
// ZERR_BAD_PARAM for an unknown format, a width of 0 or above kMaxWidth, an
// `out` shorter than line_capacity(width) or a reference line that does not
// end with three copies of the width (two-dimensional formats only). After
// any failure `out` holds an all-white line (when it has room for one).
ZERR decode_line(uint32_t format, unsigned width, BitReader& reader, std::span<const uint16_t> ref,
                 std::span<uint16_t> out, unsigned* length);

}  // namespace imglib::ccitt
