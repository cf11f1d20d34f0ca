#pragma once
// Run-transition lines of a page as the bitonal display reads them: the
// records of an image's line table, or those of a copy turned a quarter
// turn clockwise.

#include <cstdint>
#include <span>
#include <vector>

#include "core/image_object.h"
#include "zerr.h"

namespace imglib::display {

struct RunPage {
  uint32_t width = 0;
  uint32_t height = 0;
  // Records (length word first), one a line.
  std::vector<const uint16_t*> lines;
  // Storage of a turned copy.
  std::vector<uint16_t> storage;

  // The positions of line y (after the length word).
  std::span<const uint16_t> positions(uint32_t y) const {
    const uint16_t* r = lines[y];
    const size_t words = r[0] / 2;
    return std::span<const uint16_t>(r + 1, words > 0 ? words - 1 : 0);
  }
};

// The page of an image held as run-transition lines. -7 for an image
// without all its lines, -22 for a record shorter than its empty form.
ZERR page_of_image(const IPLImage& image, RunPage& page);

// The page turned a quarter turn clockwise: line x of the result is column x
// of the source read from its bottom line up. -9 when memory is short.
ZERR turn_page(const RunPage& source, RunPage& turned);

}  // namespace imglib::display
