// Making, filling and completing the line storage of an image.

#include "image_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runs/ree.h"

namespace imglib {
namespace {

// The blank end line of a RAW image is at least this long, so that filters
// reading a few bytes past a short line stay in it.
constexpr size_t kMinEndLine = 20;

// The empty record {10, w, w, w, w}.
void write_empty_record(std::byte* at, DWORD width) {
  // Five words of 2 bytes make the 10: for width 1728 the record is {10, 1728, 1728, 1728, 1728}.
  // The narrowing relies on check_shape() having held REE widths to runs::kMaxWidth.
  const uint16_t record[5] = {runs::kEmptyRecordBytes, uint16_t(width), uint16_t(width), uint16_t(width),
                              uint16_t(width)};
  std::memcpy(at, record, sizeof(record));
}

}  // namespace

// Works on a local and hands it over at the end, so `out` keeps what it had when a block cannot be
// made. The shape is not checked here; callers run check_shape() first.
ZERR ImageLines::make(const LineShape& shape, ImageLines& out) {
  ImageLines lines;
  lines.shape_ = shape;
  lines.shape_.palette = nullptr;  // read here only; the image may move
  const uint64_t entries = uint64_t{shape.height} + kEndEntries;
  if (ZERR status = LibBlock::make(entries * sizeof(void*), lines.table_)) return status;
  // The minimum also leaves room for the 10-byte empty record when an REE image has a very small
  // pitch.
  const uint64_t end_bytes = std::max<uint64_t>(shape.pitch, kMinEndLine);
  if (ZERR status = LibBlock::make(end_bytes, lines.end_line_)) return status;
  if (shape.format == ZGCOMPREE) write_empty_record(lines.end_line_.data(), shape.width);
  for (LibBlock& work : lines.ree_work_) {
    if (ZERR status = LibBlock::make(runs::work_line_bytes(shape.width), work)) return status;
  }
  if (ZERR status = LibBlock::make(uint64_t{shape.pitch} + 18, lines.line_work_)) return status;

  void** table = lines.entries();
  if (shape.format == ZGCOMPPACKDIB) {
    const uint64_t palette_bytes = uint64_t{shape.colors} * 4;
    // With 256 colors, 100 rows and a pitch of 216 this is 40 + 1024 + 21600 = 22664 bytes, and
    // the first row starts at 1064.
    const uint64_t bytes = kBitmapHeader + palette_bytes + uint64_t{shape.height} * shape.pitch;
    if (ZERR status = LibBlock::make(bytes, lines.bitmap_)) return status;
    if (shape.palette != nullptr && palette_bytes != 0) {
      std::memcpy(lines.bitmap_.data() + kBitmapHeader, shape.palette, palette_bytes);
    }
    lines.first_row_ = lines.bitmap_.data() + kBitmapHeader + palette_bytes;
    // Bitmap rows have their addresses from the start, so they can be read before append() reaches
    // them; RAW and REE entries are set line by line.
    for (size_t row = 0; row < shape.height; ++row) table[row] = lines.first_row_ + row * shape.pitch;
  } else {
    lines.buffer_ = LineBuffer(LineBuffer::chunk_bytes_for(shape.pitch));
  }
  for (size_t i = 0; i < kEndEntries; ++i) table[shape.height + i] = lines.end_line_.data();
  out = std::move(lines);
  return ZERR_OK;
}

// The length of the end line as a line of the image, which can be less than its block: a RAW pitch
// of 4 gives 4, not 20.
size_t ImageLines::end_line_bytes() const {
  return shape_.format == ZGCOMPREE ? runs::kEmptyRecordBytes : shape_.pitch;
}

bool ImageLines::record_fits(size_t bytes) const {
  // Even, because a record is made of 16-bit words.
  return bytes % 2 == 0 && bytes >= runs::kEmptyRecordBytes && bytes + kRecordRoom <= buffer_.chunk_bytes();
}

ZERR ImageLines::append(const std::byte* data, size_t bytes) {
  std::byte* at = nullptr;
  switch (shape_.format) {
    case ZGCOMPPACKDIB:
      at = first_row_ + size_t{stored_} * shape_.pitch;
      // Longer data is cut at the pitch so that it cannot run into the next row; shorter data
      // leaves the rest of the row untouched.
      if (data != nullptr) std::memcpy(at, data, std::min<size_t>(bytes, shape_.pitch));
      break;
    case ZGCOMPREE:
      if (!record_fits(bytes)) return ZERR_BAD_DATA;
      if (ZERR status = buffer_.append(bytes, kRecordRoom, at)) return status;
      if (data != nullptr) std::memcpy(at, data, bytes);
      // Counts the words beyond the empty record's five: a record of 16 bytes adds (16 - 10) / 2 =
      // 3.
      transitions_ += static_cast<DWORD>((bytes - runs::kEmptyRecordBytes) / 2);
      break;
    default:
      if (ZERR status = buffer_.append(shape_.pitch, 0, at)) return status;
      if (data != nullptr) std::memcpy(at, data, shape_.pitch);
      break;
  }
  // The count moves on only here, so a line that failed above leaves the table and stored() as
  // they were.
  entries()[stored_++] = at;
  return ZERR_OK;
}

std::byte* ImageLines::place(size_t bytes) const {
  if (shape_.format != ZGCOMPREE || bytes < runs::kEmptyRecordBytes) return nullptr;
  // Nothing is claimed yet. store_placed() takes the room, so no other line may be appended
  // between the two calls.
  return buffer_.free_room(bytes + kRecordRoom);
}

ZERR ImageLines::store_placed(std::byte* at, size_t bytes, size_t written) {
  uint16_t length = 0;
  std::memcpy(&length, at, sizeof length);
  if (!record_fits(length) || length > bytes) {
    clear_placed(at, bytes);
    return ZERR_BAD_DATA;
  }
  written = std::min(written, bytes);
  // If the builder wrote 60 bytes and the record is 40 long, bytes 40 to 59 are cleared: they lie
  // in the room and in the next line's place, which must read as zero.
  if (written > length) std::memset(at + length, 0, written - length);
  // Takes the record's real length, not the larger bound given to place(), so the next line
  // follows directly after the room.
  buffer_.take(length + kRecordRoom);
  transitions_ += static_cast<DWORD>((length - runs::kEmptyRecordBytes) / 2);
  entries()[stored_++] = at;
  return ZERR_OK;
}

void ImageLines::clear_placed(std::byte* at, size_t bytes) { std::memset(at, 0, bytes); }

ZERR ImageLines::finish() {
  if (shape_.format == ZGCOMPPACKDIB) return ZERR_OK;
  while (stored_ < shape_.height) {
    // append() advances stored_, which ends the loop; after a failure a later call goes on from
    // the line it stopped at.
    if (ZERR status = append(end_line(), end_line_bytes())) return status;
  }
  complete_ = true;
  return ZERR_OK;
}

ZERR ImageLines::rewrite(size_t index, const uint16_t* record, size_t bytes) {
  auto* at = static_cast<std::byte*>(line(index));
  uint16_t old_bytes = 0;
  std::memcpy(&old_bytes, at, sizeof(old_bytes));
  // Measured against the line's present record, not its original place: a line cut from 40 to 20
  // bytes gets a block of its own when it grows to 30.
  if (bytes > old_bytes) {
    LibBlock block;
    if (ZERR status = LibBlock::make(bytes + kRecordRoom, block)) return status;
    // Copied before the old block is let go, since `record` may point into it.
    std::memcpy(block.data(), record, bytes);
    try {
      // Sized once to the full height so that the index is the line number. The table entry is
      // still unchanged if this throws.
      if (own_lines_.empty()) own_lines_.resize(shape_.height);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    entries()[index] = block.data();
    own_lines_[index] = std::move(block);  // frees the line's earlier block, if any
  } else {
    // memmove, because `record` may overlap the line it replaces.
    std::memmove(at, record, bytes);
  }
  // The difference may wrap below zero, but the unsigned sum still comes out right: going from 20
  // to 16 bytes adds 8 - 10 and so takes 2 off.
  transitions_ += static_cast<DWORD>(bytes / 2) - static_cast<DWORD>(old_bytes / 2);
  return ZERR_OK;
}

}  // namespace imglib
