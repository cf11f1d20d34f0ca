// The cached gray palettes.

#include "palette/gray_palettes.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/window_calls.h"
#include "ipl/palette.h"
#include "palette/palette_make.h"

namespace imglib::palette {
namespace {

// Keeps one palette handle of each kind for the process and makes it on first request, so callers
// share handles they must not delete. The display grays pass through CreateDisplayPalette, which
// places them for the screen, while the 256-level palette goes straight to create_palette with
// gray i in entry i. A failed make leaves the handle 0, so the next request tries again.
struct Cache {
  HPALETTE gray17 = 0;
  HPALETTE gray5 = 0;
  HPALETTE gray256 = 0;
  HPALETTE brtcon = 0;
  int brightness = -1;
  int contrast = -1;
  int gray_bpp = -1;
};

Cache cache;

HPALETTE gray_display_palette(std::span<const uint8_t> levels) {
  std::vector<RGBQUAD> list;
  for (uint8_t v : levels) list.push_back(RGBQUAD{v, v, v, 0});
  return CreateDisplayPalette(list.data(), static_cast<UINT>(list.size()), nullptr);
}

void drop(HPALETTE& palette) {
  if (palette != 0) ui::DeleteObject(palette);
  palette = 0;
}

}  // namespace

void brightness_contrast_levels(int brightness, int contrast, unsigned n, uint8_t* levels) {
  for (unsigned i = 0; i < n; ++i) {
    // The cast comes before the subtraction so that dark levels can go negative. With n = 17, i =
    // 1 and both settings 0, base is 240 - 128 = 112 and the level 240; contrast 64 gives 168 +
    // 128 = 296, cut to 255.
    const int base = static_cast<int>((n - i) * 255 / n) - 128;
    const int v = (contrast + 128) * base / 128 + 4 * brightness + 128;
    levels[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  // The formula alone ends at 15 for n = 17 with both settings 0, so the two ends are set
  // outright; n must be at least 1.
  levels[0] = 255;
  levels[n - 1] = 0;
}

HPALETTE gray17_palette() {
  if (cache.gray17 == 0) cache.gray17 = gray_display_palette(kGray17);
  return cache.gray17;
}

HPALETTE gray5_palette() {
  if (cache.gray5 == 0) cache.gray5 = gray_display_palette(kGray5);
  return cache.gray5;
}

HPALETTE gray256_palette() {
  if (cache.gray256 == 0) {
    std::vector<PALETTEENTRY> entries(256);
    for (unsigned i = 0; i < 256; ++i) {
      const auto v = static_cast<BYTE>(i);
      entries[i] = PALETTEENTRY{v, v, v, 0};
    }
    cache.gray256 = create_palette(entries);
  }
  return cache.gray256;
}

HPALETTE brightness_contrast_palette(int brightness, int contrast, int gray_bpp) {
  // The handle is tested as well as the values, so the -1 marks of an empty cache can't match a
  // request for -1.
  if (cache.brtcon != 0 && cache.brightness == brightness && cache.contrast == contrast &&
      cache.gray_bpp == gray_bpp) {
    return cache.brtcon;
  }
  // A handle given out for other values is dead from here on.
  drop(cache.brtcon);
  const unsigned n = gray_bpp == 4 ? 17 : 5;
  uint8_t levels[17];
  brightness_contrast_levels(brightness, contrast, n, levels);
  cache.brtcon = gray_display_palette(std::span<const uint8_t>(levels, n));
  cache.brightness = cache.brtcon != 0 ? brightness : -1;
  cache.contrast = cache.brtcon != 0 ? contrast : -1;
  cache.gray_bpp = cache.brtcon != 0 ? gray_bpp : -1;
  return cache.brtcon;
}

void free_cached_palettes() {
  drop(cache.gray17);
  drop(cache.gray5);
  drop(cache.gray256);
  drop(cache.brtcon);
  cache.brightness = cache.contrast = cache.gray_bpp = -1;
}

}  // namespace imglib::palette
