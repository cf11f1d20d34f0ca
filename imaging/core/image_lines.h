#pragma once
// The line storage of an image: the line table (nHeight + 10 addresses, the
// last ten at a blank end line), the lines themselves (RAW and REE lines in a
// line buffer, PACKDIB rows in one bitmap block), and the work lines that
// conversions and the library's operations use. It is made whole or not at
// all, so an image either has all of it or none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ipl/formats.h"
#include "lib_block.h"
#include "line_buffer.h"

namespace imglib {

// What line storage is made for.
struct LineShape {
  DWORD width;
  DWORD height;
  DWORD pitch;
  DWORD format;         // ZGCOMPRAW, ZGCOMPREE or ZGCOMPPACKDIB
  DWORD colors;         // palette entries of a PACKDIB bitmap
  const BYTE* palette;  // colors x 4 bytes (blue, green, red, 0)
};

class ImageLines {
 public:
  // Entries after the last line, all at the end line.
  static constexpr size_t kEndEntries = 10;
  // Bytes kept free after every REE line, for edits that grow it.
  static constexpr size_t kRecordRoom = 10;
  // Bytes of the 40-byte header area in front of a bitmap's palette.
  static constexpr size_t kBitmapHeader = 40;
  static constexpr size_t kReeWorkLines = 4;

  // Storage for `shape`; -9 when memory is short.
  static ZERR make(const LineShape& shape, ImageLines& out);

  bool exists() const { return static_cast<bool>(table_); }
  DWORD format() const { return shape_.format; }
  DWORD stored() const { return stored_; }
  bool complete() const { return complete_; }
  DWORD transitions() const { return transitions_; }

  void* const* table() const { return table_.as<void*>(); }
  void* line(size_t index) const { return table()[index]; }

  // Whether an REE record of `bytes` can be stored: an even length of at
  // least the empty record's 10 bytes that fits a chunk with its room.
  bool record_fits(size_t bytes) const;

  // Appends the next line: RAW `pitch` bytes, an REE record of `bytes` (its
  // length word), or up to `pitch` of `bytes` into the next PACKDIB row.
  // Null data reserves the line without copying; its bytes are zero. The
  // caller checks that a line is left (stored() < height). -22 for an REE
  // record that does not fit, -9 when memory is short.
  ZERR append(const std::byte* data, size_t bytes);

  // A record built in place: where the next REE line may be built when
  // `bytes` (the most its builder may write) and the room kept after a
  // record fit the current chunk, or null
  // (append() it then). store_placed() keeps the record built there (its
  // length word first, checked as append() checks it) and clears what the
  // builder wrote after it (`written` bytes from `at` at most), so the
  // storage holds what append() would have left; clear_placed() clears the
  // `bytes` and keeps nothing. The caller checks that a line is left.
  std::byte* place(size_t bytes) const;
  ZERR store_placed(std::byte* at, size_t bytes, size_t written);
  void clear_placed(std::byte* at, size_t bytes);

  // Completes RAW and REE lines: each missing line becomes a copy of the end
  // line. -9 when memory is short (the lines stored stay).
  ZERR finish();

  // Replaces stored REE line `index` by `record` (`bytes`, its length word
  // first). A record no longer than the line's is written over it in place;
  // a longer one gets a block of its own (with the usual room after it) and
  // the line table entry moves there. `record` may lie inside the old line.
  // -9 when memory is short (the line is unchanged).
  ZERR rewrite(size_t index, const uint16_t* record, size_t bytes);

  // The bitmap block of PACKDIB lines (header area, palette, rows).
  std::byte* bitmap() const { return bitmap_.data(); }
  // The end line: a blank raw line of at least 20 bytes, or the empty REE
  // record.
  const std::byte* end_line() const { return end_line_.data(); }
  size_t end_line_bytes() const;
  // A work line of positions (width x 2 + 72 bytes), after two zero entries
  // so that a reader may step one entry back.
  uint16_t* ree_work(size_t index) const { return ree_work_[index].as<uint16_t>() + 2; }
  size_t ree_work_entries() const { return ree_work_[0].size() / 2 - 2; }
  // A work line of pitch + 18 bytes.
  std::byte* line_work() const { return line_work_.data(); }

 private:
  void** entries() { return table_.as<void*>(); }

  LineShape shape_{};
  LibBlock table_;
  LineBuffer buffer_;
  LibBlock bitmap_;
  std::byte* first_row_ = nullptr;
  LibBlock end_line_;
  std::array<LibBlock, kReeWorkLines> ree_work_;
  std::vector<LibBlock> own_lines_;  // lines that outgrew their place, by index
  LibBlock line_work_;
  DWORD stored_ = 0;
  DWORD transitions_ = 0;
  bool complete_ = false;
};

}  // namespace imglib
