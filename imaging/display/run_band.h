#pragma once
// One band of display lines of a bitonal page: black and white bits, or
// gray palette indexes counted from sub-pixels.

#include <cstdint>

#include "display/display_work.h"
#include "display/run_page.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::display {

// The gray palette's first entry: a gray byte is this plus a level.
inline constexpr uint8_t kGrayBase = 10;
// Widths the column tables hold.
inline constexpr uint32_t kMaxDisplayWidth = 32758;

struct BandRequest {
  RECT rect{};                      // in the scaled page, rotation applied
  uint32_t hN = 1, hM = 1, vN = 1, vM = 1;  // N source pixels on M display pixels
  unsigned gray = 0;                // sub-pixels a side (2 to 4); 0: black and white
  bool horz_emphasis = false;       // thin runs keep one column
  bool vert_emphasis = false;       // a reduction ORs the lines of a display line
  bool mirror = false;              // lines from the bottom, each mirrored
  bool fill_reverse = false;        // the band's first line goes last in the buffer
  bool invert = false;              // black and white: a set bit is white
  bool msb_first = true;            // black and white: the leftmost pixel in the top bit
};

// Fills rect's lines into `buffer` (`line_bytes` a line). -24 when a line of
// the rectangle does not fit `line_bytes` or the rectangle starts before the
// page, -95 for an empty rectangle, -32378 for widths above
// kMaxDisplayWidth, -9 when memory is short.
ZERR read_band(const RunPage& page, DisplayCache& cache, const BandRequest& request, uint8_t* buffer,
               size_t line_bytes);

}  // namespace imglib::display
