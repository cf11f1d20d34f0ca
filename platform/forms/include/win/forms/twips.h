#pragma once
// Twips (1/1440 inch): the unit in which forms and their controls are placed
// and sized. The number of twips per pixel comes from the screen's
// resolution (LOGPIXELSX and LOGPIXELSY of the screen DC), 15 at 96 dots an
// inch; nothing assumes it.

#include "windows.h"

namespace zwin::forms {

constexpr int kTwipsPerInch = 1440;

// Twips per screen pixel across and down (at least 1).
ZWINAPI_EXPORT int twips_per_pixel_x();
ZWINAPI_EXPORT int twips_per_pixel_y();

// Twips to pixels, rounded to the nearest pixel (halves away from zero), and
// back.
ZWINAPI_EXPORT int to_pixels_x(int twips);
ZWINAPI_EXPORT int to_pixels_y(int twips);
inline int to_twips_x(int pixels) { return pixels * twips_per_pixel_x(); }
inline int to_twips_y(int pixels) { return pixels * twips_per_pixel_y(); }

// The screen's size in twips.
ZWINAPI_EXPORT int screen_width_twips();
ZWINAPI_EXPORT int screen_height_twips();

}  // namespace zwin::forms
