// Palettes laid out for the screen's system palette, and the gray palette of
// a bitonal page shown as gray.

#include <algorithm>
#include <array>

#include "core/window_calls.h"
#include "ipl/palette.h"
#include "palette/gray_palettes.h"
#include "palette/palette_make.h"
#include "palette/settings_values.h"

namespace imglib::palette {
namespace {

// Lays up to 256 colours out as a logical palette that suits the screen's system palette, and
// picks a gray palette from a settings object. The palette maker asks the screen whether its
// static colours are in use, and the answer selects one of two layouts; both fill one 256-entry
// array, from which the optional colour table and the palette object are made. The gray selection
// returns handles from the gray cache, whose display palettes are themselves built through the
// palette maker here.
constexpr ZERR kDisplayFailure = -55;  // "Display failure"

UINT system_palette_use(std::array<PALETTEENTRY, 256>& system) {
  HDC screen = ui::GetDC(0);
  // With no screen DC the static layout is used over the caller's zeroed array, so the reserved
  // entries come out black.
  if (screen == 0) return SYSPAL_STATIC;
  const UINT use = ui::GetSystemPaletteUse(screen);
  if (use != SYSPAL_NOSTATIC) ui::GetSystemPaletteEntries(screen, 0, 256, system.data());
  ui::ReleaseDC(0, screen);
  return use;
}

// Without static colours the list starts at entry 0 and is never merged
// with other entries; black and white close the two ends.
void lay_without_statics(const RGBQUAD* colours, UINT count, std::array<PALETTEENTRY, 256>& entries) {
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  for (UINT i = 0; i < std::min<UINT>(count, 256); ++i) {
    entries[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, PC_NOCOLLAPSE};
  }
  // The two ends are written after the list so that they win over its colours 0 and 255.
  entries[255] = PALETTEENTRY{255, 255, 255, 0};
  entries[0] = PALETTEENTRY{0, 0, 0, 0};
}

// With static colours the list fills entries 10 onward; what it leaves of
// the free entries repeats its last colour.
void lay_between_statics(const RGBQUAD* colours, UINT count, const std::array<PALETTEENTRY, 256>& system,
                         std::array<PALETTEENTRY, 256>& entries) {
  for (size_t i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
  // A list of 256 gives n = 246 and placed = 236, so the last colour lands in entry 245 and the
  // static entries 246 to 255 stay as read.
  const UINT n = count + 10 > 256 ? count - 10 : count;
  const UINT placed = std::min<UINT>(n, 236);
  for (UINT i = 0; i < placed; ++i) {
    entries[10 + i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  }
  // With nothing placed there is no last colour to repeat: the index below would be 9, a static
  // entry.
  if (placed == 0) return;
  for (UINT i = 10 + placed; i < 246; ++i) entries[i] = entries[10 + placed - 1];
}

}  // namespace
}  // namespace imglib::palette

using namespace imglib;
using namespace imglib::palette;

ZEXPORT HPALETTE WINAPI CreateDisplayPalette(const RGBQUAD* colours, UINT count, RGBQUAD* table) {
  if (colours == nullptr && count > 0) return 0;
  std::array<PALETTEENTRY, 256> system{};
  std::array<PALETTEENTRY, 256> entries{};
  if (system_palette_use(system) == SYSPAL_NOSTATIC) {
    lay_without_statics(colours, count, entries);
  } else {
    lay_between_statics(colours, count, system, entries);
  }
  if (table != nullptr) {
    for (size_t i = 0; i < 256; ++i) table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
  return create_palette(entries);
}

// The handle stays with the gray cache, so the caller must not delete it.
ZEXPORT ZERR WINAPI SelectGrayDisplayPalette(HIPLSETTINGS settings, HPALETTE* palette) {
  if (palette == nullptr) return ZERR_BAD_POINTER;
  *palette = 0;
  SettingsValues s(settings);
  const LONG gray_bpp = s.get(IPLS_nScaleGrayBpp);
  const LONG brtcon = s.get(IPLS_bScaleEnableBrtCon);
  const LONG contrast = s.get(IPLS_nScaleContrast);
  const LONG brightness = s.get(IPLS_nScaleBrightness);
  if (s.status() != ZERR_OK) return s.status();
  HPALETTE made = 0;
  if (brtcon) {
    made = brightness_contrast_palette(brightness, contrast, gray_bpp);
  } else {
    made = gray_bpp == 2 ? gray5_palette() : gray17_palette();
  }
  if (made == 0) return kDisplayFailure;
  *palette = made;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLPalMapToRGBQ(HPALETTE palette, RGBQUAD* table) {
  if (table == nullptr) return ZERR_BAD_POINTER;
  std::array<PALETTEENTRY, 256> entries{};
  // A palette of fewer than 256 entries leaves the rest of the array zeroed, so the table is still
  // filled to its end, with black.
  const UINT n = ui::GetPaletteEntries(palette, 0, 256, entries.data());
  if (n == 0) return -146;  // "Palette Error"
  for (size_t i = 0; i < 256; ++i) table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  return ZERR_OK;
}
