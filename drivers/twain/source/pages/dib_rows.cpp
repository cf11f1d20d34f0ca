// Locating a DIB's pixel rows without trusting its header.

#include "pages/dib_rows.h"

#include <cstring>

namespace zivrads {

namespace {

// Assembles the value byte by byte, lowest first, so the pointer needs no alignment. Widening
// before the shift keeps a high top byte out of the sign bit.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kInfoHeaderSize = 40;

}  // namespace

bool LocateDibRows(const uint8_t* dib, size_t size, DibRows* rows) {
  // The size test comes before read32, so a short buffer is never read.
  if (dib == nullptr || size < kInfoHeaderSize || read32(dib) != kInfoHeaderSize) return false;
  const int32_t width = static_cast<int32_t>(read32(dib + 4));
  const int32_t height = static_cast<int32_t>(read32(dib + 8));
  const uint16_t bit_count = read16(dib + 14);
  uint64_t entries = read32(dib + 32);
  if (width <= 0 || height <= 0) return false;
  if (entries == 0 && bit_count <= 8) entries = uint64_t{1} << bit_count;
  // Rounds up to a multiple of 4 bytes: 10 pixels of 24 bits give (240 + 31) / 8 = 33, cut to 32.
  const uint64_t row_bytes = ((uint64_t{bit_count} * static_cast<uint64_t>(width) + 31) / 8) & ~uint64_t{3};
  if (row_bytes == 0 || row_bytes > kMaxRowBytes) return false;
  const uint64_t pixel_offset = kInfoHeaderSize + 4 * entries;
  // The first test keeps the subtraction from wrapping below zero.
  if (pixel_offset > size || row_bytes * static_cast<uint64_t>(height) > size - pixel_offset) return false;
  // Written only after every check has passed, so a false return leaves the caller's struct
  // unchanged.
  rows->row_bytes = static_cast<uint32_t>(row_bytes);
  rows->pixel_offset = static_cast<uint32_t>(pixel_offset);
  rows->height = static_cast<uint32_t>(height);
  rows->width = static_cast<uint32_t>(width);
  rows->table_entries = static_cast<uint32_t>(entries);
  return true;
}

}  // namespace zivrads
