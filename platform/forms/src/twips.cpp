// Twips and pixels, from the screen's resolution.

#include <algorithm>

#include "win/forms/twips.h"

namespace zwin::forms {
namespace {

// The device context of the whole screen is borrowed for one query and given back. 0 means that
// there was none.
int screen_caps(int index) {
  HDC screen = GetDC(0);
  const int value = screen != 0 ? GetDeviceCaps(screen, index) : 0;
  if (screen != 0) ReleaseDC(0, screen);
  return value;
}

// 1440 twips to the inch give 15 at 96 dots and 12 at 120. The result is at least 1, since callers
// divide by it.
int per_pixel(int dots_per_inch) { return dots_per_inch > 0 ? std::max(1, kTwipsPerInch / dots_per_inch) : 15; }

// Rounds halves away from zero, alike on both sides: by 15, 7 gives 0, 8 gives 1 and -8 gives -1.
int round_div(int value, int by) { return value >= 0 ? (value + by / 2) / by : -((-value + by / 2) / by); }

}  // namespace

int twips_per_pixel_x() { return per_pixel(screen_caps(LOGPIXELSX)); }
int twips_per_pixel_y() { return per_pixel(screen_caps(LOGPIXELSY)); }
int to_pixels_x(int twips) { return round_div(twips, twips_per_pixel_x()); }
int to_pixels_y(int twips) { return round_div(twips, twips_per_pixel_y()); }
int screen_width_twips() { return to_twips_x(GetSystemMetrics(SM_CXSCREEN)); }
int screen_height_twips() { return to_twips_y(GetSystemMetrics(SM_CYSCREEN)); }

}  // namespace zwin::forms
