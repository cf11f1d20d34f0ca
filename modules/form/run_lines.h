#pragma once
// A bitonal page's run-transition lines, read in place from the image's
// line table: per line the ascending columns of its black runs' starts and
// ends below the width (an odd count leaves the last run open to the right
// edge).

#include <cstdint>
#include <span>

#include "imglib.h"
#include "zerr.h"

namespace frm {

struct RunLines {
  uint32_t width = 0;
  uint32_t height = 0;
  const uint16_t* const* table = nullptr;

  // The positions of line y; -22 for a record that does not hold strictly
  // ascending columns closed by the width within its length.
  ZERR line(uint32_t y, std::span<const uint16_t>& out) const;
};

// The lines of an image held as run-transition lines; -147 or -148 for an
// image that is not 1 bit, 1 sample.
ZERR run_lines_of(HIPLIMAGE image, RunLines& out);

// The start of the first black run of the line that ends at or after column
// e; the width when none does.
uint32_t first_run_from(std::span<const uint16_t> positions, uint32_t e, uint32_t width);

}  // namespace frm
