#pragma once
// ViewZone: a rectangle on the page, kept in the units of its clip and drawn
// over the page with its border, fill and captions.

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

}  // namespace zview
