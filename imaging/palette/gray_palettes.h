#pragma once
// The gray palettes the library keeps for the whole process: 17 and 5
// levels for a bitonal page shown as gray, the same with brightness and
// contrast, and 256 levels. Each is made on first use and deleted by
// free_cached_palettes at the library's last close.

#include <array>
#include <cstdint>

#include "ipl/context.h"
#include "win/ui/gdi.h"
#include "zerr.h"

namespace imglib::palette {

// Gray levels, level 0 first (white).
inline constexpr std::array<uint8_t, 17> kGray17 = {255, 246, 238, 221, 204, 187, 170, 153, 136,
                                                    119, 102, 85,  68,  51,  34,  17,  0};
inline constexpr std::array<uint8_t, 5> kGray5 = {255, 192, 129, 66, 30};

// The first palette entry of the gray levels on a screen with static colours.
inline constexpr unsigned kGrayFirstEntry = 10;

// Gray levels for brightness and contrast: level i of n is
// (contrast + 128) x ((n - i) x 255 / n - 128) / 128 + 4 x brightness + 128,
// limited to 0 to 255; the first is always 255 and the last 0.
void brightness_contrast_levels(int brightness, int contrast, unsigned n, uint8_t* levels);

// The palettes; 0 when one cannot be made.
HPALETTE gray17_palette();
HPALETTE gray5_palette();
HPALETTE gray256_palette();
// The brightness and contrast palette of n levels (17 or 5), made again only
// when one of the three values changed.
HPALETTE brightness_contrast_palette(int brightness, int contrast, int gray_bpp);

// Deletes every cached palette.
void free_cached_palettes();

}  // namespace imglib::palette
