#pragma once
// One band of a multi-bit page at the display's scale: nearest neighbour
// (each display pixel copies the byte, 3 bytes for colour, of the source
// pixel it falls on) or, when the display interpolates, through the
// bilinear scalers of gray, palette and colour images.

#include <array>
#include <cstdint>

#include "core/image_object.h"
#include "display/display_work.h"
#include "ipl/scale_view.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::display {

// How a band is scaled.
enum class BandFilter {
  nearest,
  gray,     // IPLScale8BitBilinear: gray bytes, or indexes of a gray palette
  colour,   // IPLScale24BitBilinear
  palette,  // IPLScale8BitColorBilinear through the page's palette
};

// The page's palette as the palette scaler reads it: 256 entries of red,
// green, blue and flags, and the same entries sorted by their largest
// channel (ties in index order).
struct SortedPalette {
  std::array<BYTE, 256 * 4> entries{};
  std::array<IPLSortedColor, 256> sorted{};
};

// Sorts the 256 entries (red, green, blue, flags) into `out`.
void sort_palette(const BYTE* entries, SortedPalette& out);

struct BandScale {
  RECT rect{};  // in the scaled page
  uint32_t hN = 1, hM = 1, vN = 1, vM = 1;
  bool fill_reverse = false;  // the band's first line goes last in the buffer
  BandFilter filter = BandFilter::nearest;
  HIPLIMAGE handle = 0;                     // the page, for the bilinear scalers
  const SortedPalette* palette = nullptr;   // for BandFilter::palette
};

// Fills the band's lines into `buffer` (`line_bytes` a line); lines past the
// page's last line are left as they are. -24 for a line that does not fit
// or an empty or negative rectangle, -7 for an image without its lines; the
// scalers' statuses.
ZERR scale_band(const IPLImage& image, DisplayCache& cache, const BandScale& band, uint8_t* buffer,
                size_t line_bytes);

}  // namespace imglib::display
