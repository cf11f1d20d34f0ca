#pragma once
// Patch-code separator sheets of the patch tests: the six codes as bars one
// above the other (0.2 inch long, 0.08 inch short elements).

#include "run_pages.h"

namespace cleantest {

// Elements from the top (bar, gap, bar, gap, bar, gap, bar), true = long.
struct PatchCode {
  DWORD result;
  bool long_element[7];
};
constexpr PatchCode kPatchCodes[] = {
    {1, {1, 0, 0, 0, 1, 0, 0}},  {2, {1, 0, 0, 0, 0, 0, 1}},  {4, {0, 0, 1, 0, 0, 0, 1}},
    {8, {1, 0, 1, 0, 0, 0, 0}},  {16, {0, 0, 1, 0, 1, 0, 0}}, {32, {0, 0, 0, 0, 1, 0, 1}},
};

// Draws the code's bars at `dpi` from line `top` in a band of columns
// around x.
inline void draw_patch(Page& p, const PatchCode& code, int dpi, int top, int x, int band) {
  int y = top;
  for (int k = 0; k < 7; ++k) {
    const int lines = code.long_element[k] ? dpi / 5 : dpi * 2 / 25;
    if (k % 2 == 0) p.fill(x - band / 2, y, band, lines);
    y += lines;
  }
}

// A page 2 x 5 inches at `dpi` with the code drawn on it.
inline Page patch_sheet(const PatchCode& code, int dpi, int top, int x, int band) {
  Page p(dpi * 2, dpi * 5);
  draw_patch(p, code, dpi, top, x, band);
  return p;
}

}  // namespace cleantest
