#pragma once
// Readers of the copy: each gives the source's lines one at a time in one
// form: bitonal lines 8 pixels a byte, first pixel in the top bit, 1 black;
// gray and palette lines a byte a pixel; colour lines 3 bytes a pixel in
// the order the source keeps them.

#include <cstddef>
#include <memory>
#include <span>

#include "filterhub.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

struct SourceLayout {
  DWORD format = 0;
  DWORD flags = 0;
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 1;
  DWORD samples = 1;
  DWORD pitch = 0;        // bytes a stored line of a raw source
  DWORD strip_lines = 0;  // 0: one strip
  DWORD k_factor = 0;

  DWORD row_bytes() const { return static_cast<DWORD>((uint64_t{width} * bits * samples + 7) / 8); }
};

class LineReader {
 public:
  virtual ~LineReader() = default;
  // The next line into `line` (at least row_bytes(); record_room() for a
  // reader that gives records). -22 when the coded data cannot be decoded
  // further; other failures are the filter's.
  virtual ZERR read(std::span<uint8_t> line) = 0;
  // Bytes of coded data taken so far.
  virtual DWORD data_offset() const = 0;
  // A reader that gives records may decode each straight into the place it
  // is kept in: the bytes such a place needs (0: it cannot), and read() into
  // one. The place must stay as it is until the next line is read; *written
  // gets the bytes from the place's start that the decoding may have
  // written (the record and what follows it).
  virtual size_t in_place_bytes() const { return 0; }
  virtual ZERR read_in_place(std::byte* place, size_t* written);
};

// Bytes a line given as a run-transition record may take: its length word,
// a change at every column and at the width, and the copies.
constexpr size_t record_room(DWORD width) { return 2 * (size_t{width} + 8); }

// A reader for the open source descriptor, positioned at its start;
// -32395 for a format that no reader decodes. With `records` asked for, a
// facsimile page of a width whose every line fits a record gives its lines
// as the decoder's run-transition records (length word first), with no
// bitmap between; `records` is cleared when the reader gives bitmap lines.
ZERR make_reader(ImageDesc source, const SourceLayout& layout, bool& records, std::unique_ptr<LineReader>& reader);

// A reader of the lines of an in-memory image, straight from its line
// table; -95 when the image does not match the layout.
ZERR make_image_reader(HIPLIMAGE image, const SourceLayout& layout, std::unique_ptr<LineReader>& reader);

// The data-source callback over a descriptor: ImageDataRetrieve.
ZERR WINAPI retrieve_from_descriptor(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context);

}  // namespace imglib::copy
