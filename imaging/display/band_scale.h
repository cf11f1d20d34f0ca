#pragma once
// One band of a multi-bit page at the display's scale, nearest neighbour:
// each display pixel copies the byte (3 bytes for colour) of the source
// pixel it falls on.

#include <cstdint>

#include "core/image_object.h"
#include "display/display_work.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::display {

struct BandScale {
  RECT rect{};  // in the scaled page
  uint32_t hN = 1, hM = 1, vN = 1, vM = 1;
  bool fill_reverse = false;  // the band's first line goes last in the buffer
};

// Fills the band's lines into `buffer` (`line_bytes` a line); lines past the
// page's last line are left as they are. -24 for a line that does not fit
// or an empty or negative rectangle, -7 for an image without its lines.
ZERR scale_band(const IPLImage& image, DisplayCache& cache, const BandScale& band, uint8_t* buffer,
                size_t line_bytes);

}  // namespace imglib::display
