#pragma once
// The rows of a monochrome device bitmap as the bitonal lines of a page: a
// set bit black, whatever order the bitmap's two colours come in, pixels
// past the width white. The rows are read a band at a time, so the page is
// never held a second time beside the bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/ui/gdi.h"
#include "zerr.h"

namespace zflt::mem {

// Pixels of a row past `width`: `white` (0xFF in a bitmap, 0 in a page).
void mark_white_past(uint8_t* row, DWORD width, size_t bytes, uint8_t white);

class BitmapRows {
 public:
  BitmapRows() = default;
  ~BitmapRows();
  BitmapRows(const BitmapRows&) = delete;
  BitmapRows& operator=(const BitmapRows&) = delete;

  // Reads `bitmap` (which stays the caller's); -147 for one that is not of
  // one bit a pixel.
  ZERR open(HBITMAP bitmap);
  DWORD width() const { return width_; }
  DWORD height() const { return height_; }

  // Row `y` as a line of `bytes` bytes, cut or padded with white. Rows read
  // in order cost one read of the bitmap a band.
  ZERR row(DWORD y, uint8_t* line, size_t bytes);

 private:
  ZERR read_band(DWORD y);

  HBITMAP bitmap_ = 0;
  HDC dc_ = 0;
  DWORD width_ = 0;
  DWORD height_ = 0;
  size_t stride_ = 0;  // bytes a row of the DIB the rows are read as
  std::vector<uint8_t> band_;
  DWORD band_top_ = 0;
  DWORD band_rows_ = 0;  // 0: no band read
  uint8_t flip_ = 0;     // 0xFF when the DIB's 0 bits are the dark colour
};

}  // namespace zflt::mem
