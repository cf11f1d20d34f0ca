#pragma once
// The straight cut, the full-frame test, the crop rectangle and the clip.

#include "ipl/settings.h"
#include "line_model.h"

namespace bdr {

// Whitens the bands above the first and below the last content line (each
// widened by half the gap) and cuts the left and right borders at their
// modal edges (widened the same way), block by block.
ZERR straight_cut(Page& page, Gap g);

// Whether some run of `line` starts within [a - m, b + m] before column d,
// or ends within [a - m, b + m]; runs are read up to one at the width.
bool touches(ConstLine line, int64_t a, int64_t b, int64_t m, int64_t d, uint32_t width);

// Whether the page (already loaded from `image`) lies inside a black frame
// on all four sides. The test turns the image by a quarter turn into a new
// image, which it hands back in *rotated (the caller closes it) with its
// lines in *turned; on a failing call nothing is handed back.
ZERR full_frame_test(HIPLIMAGE image, const Page& page, Gap g, HIPLIMAGE* rotated, Page& turned, bool& frame);

// The rectangle inside the frame (top, left, width, height) of an
// unprocessed page.
IPLClipRect crop_rect(const Page& page, Gap g);

// A new image of the rectangle of `image`, which the caller owns; none when
// the rectangle is the whole image (*clipped stays 0).
ZERR clip(HIPLIMAGE image, IPLClipRect rect, HIPLIMAGE* clipped);

}  // namespace bdr
