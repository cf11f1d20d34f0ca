#pragma once
// ViewZone: a rectangle on the page, kept in the units of its clip and drawn
// over the page with its border, fill and captions.

#include <array>
#include <string>

#include "zrq310.h"

namespace zview {

// enumZGUnits and the unit codes of a clip.
inline constexpr LONG kUnitCodes[] = {1, 2, 4};  // English, metric, pixels

struct ViewZone {
  DWORD signature = 0xF00D;
  SHORT border_style = 1;  // solid
  SHORT border_width = 1;
  COLORREF border_colour = 0;
  SHORT fill_style = 1;  // transparent
  COLORREF fill_colour = 0;
  COLORREF font_colour = 0;
  // Unit code (1 English, 2 metric, 4 pixels), then top, left, width and
  // height: hundredths of an inch or of a centimetre, or image pixels.
  ZRQUnitRect clip{1, 0, 0, 0, 0};
  BOOL visible = TRUE;
  std::string tag;
  std::string caption_left;
  std::string caption_right;
  std::string section;
  RECT window{};  // where the zone shows, window coordinates
};

// A clip's divisor for the Zone dimension properties: 1 for pixels, 100
// for inches and centimetres.
inline LONG zone_divisor(const ViewZone& z) { return z.clip.unit == 4 ? 1 : 100; }

// The eight sizing handles around a zone's window rectangle, and the edges
// each moves (1 top, 2 left, 4 right, 8 bottom).
inline std::array<RECT, 8> zone_handles(const RECT& w) {
  const LONG l = w.left, t = w.top, r = w.right, b = w.bottom;
  const LONG e = l + (r - l - 8) / 2, m = t + (b - t - 8) / 2;
  return {RECT{l - 4, t - 4, l + 4, t + 4}, RECT{r - 5, t - 4, r + 3, t + 4}, RECT{l - 4, b - 5, l + 4, b + 3},
          RECT{r - 5, b - 5, r + 3, b + 3}, RECT{e, t - 4, e + 8, t + 4},     RECT{l - 4, m, l + 4, m + 8},
          RECT{r - 5, m, r + 3, m + 8},     RECT{e, b - 5, e + 8, b + 3}};
}
inline constexpr int kHandleEdges[8] = {1 | 2, 1 | 4, 2 | 8, 4 | 8, 1, 2, 4, 8};

}  // namespace zview
