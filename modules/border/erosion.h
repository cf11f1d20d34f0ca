#pragma once
// The edge erosion: black eaten away from the left and right edges line by
// line, the eaten region moving inwards by at most a column from one line to
// the next; run twice in two line orders (mode 1) and also on the page
// turned by a quarter turn (mode 2).

#include "line_model.h"

namespace bdr {

// The first line (in scan order) of four whose left chain ends (right chain
// starts) follow each other within 4 columns; the height (top-down) or -1
// (bottom-up) when there is none.
int64_t left_stable_line(const Page& page, Gap g, bool from_bottom);
int64_t right_stable_line(const Page& page, Gap g, bool from_bottom);

struct Split {
  int64_t top, bottom;
};
// The bounds around the split line: where stable borders begin from either
// end, or the whole page.
Split split_bounds(const Page& page, Gap g);

// One pass over the whole page: order 0 from the top and bottom edges
// towards the split line, order 1 from the split line outwards.
void erode_left(Page& page, Gap g, int64_t top, int64_t bottom, int order);
void erode_right(Page& page, Gap g, int64_t top, int64_t bottom, int order);

// Two pages of one size joined line by line: black where either is black.
ZERR page_union(const Page& a, const Page& b, Page& out);

// Erodes the page loaded from `image` in `mode` (0, 1 or 2) and writes the
// result back into `image`. Mode 2 also needs the page turned by a quarter
// turn (`turned`, loaded from the caller's `rotated`, which stays the
// caller's). The pages given are used up.
ZERR erode_borders(HIPLIMAGE image, Page& page, Page& turned, Gap g, int mode);

}  // namespace bdr
