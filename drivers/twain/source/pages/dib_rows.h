#pragma once
// Where a packed DIB's pixel rows lie, checked against the bytes it holds.

#include <cstddef>
#include <cstdint>

namespace zivrads {

// The longest row the source hands out (13 bits, 4-byte aligned).
inline constexpr uint32_t kMaxRowBytes = 8188;

struct DibRows {
  uint32_t row_bytes = 0;     // the DIB's own row length
  uint32_t pixel_offset = 0;  // bytes from the DIB's start to its first row
  uint32_t height = 0;        // rows, stored bottom-up
  uint32_t width = 0;         // pixels
  uint32_t table_entries = 0;
};

// Locates the rows of the packed DIB of `size` bytes at `dib`: a 40-byte
// BITMAPINFOHEADER, a positive height, a row length from 1 to 8188 bytes and
// a colour table and rows that fit inside `size`. A table of biClrUsed 0
// at up to 8 bits a pixel has 2^bits entries. False for anything else.
bool LocateDibRows(const uint8_t* dib, size_t size, DibRows* rows);

}  // namespace zivrads
