// The palette of a descriptor's image on the display, and its realization
// into a device context.

#include "copy/descriptor_attrs.h"
#include "core/window_calls.h"
#include "display/target_dc.h"
#include "ipl/formats.h"
#include "ipl/palette.h"
#include "palette/global_palette.h"
#include "palette/gray_palettes.h"
#include "palette/settings_values.h"
#include "stgfilter.h"
#include "win/user.h"

namespace imglib::palette {
namespace {

// Chooses the palette for showing an image from its compression format and two display settings,
// then either hands it out or selects and realizes it in a device context. Both exports go through
// one chooser, which also tells whether the palette was made for this call. ZERR_OK with a zero
// palette means a bitonal image not shown as gray; the realizing path then leaves the device
// context alone and reports a count of 0.
constexpr ZERR kBadDescriptor = -17;    // "Bad image descriptor, corruption detected"
constexpr ZERR kBadDC = -45;            // "Display context is corrupted"
constexpr ZERR kPaletteError = -146;    // "Palette Error"

bool bitonal_format(DWORD format) {
  return format == 1 || format == 2 || format == 8 || format == 16 || format == 1024;
}

// The palette and whether the caller owns it (the global palette).
struct Chosen {
  HPALETTE palette = 0;
  bool owned = false;
};

ZERR choose(ImageDesc descriptor, HIPLSETTINGS settings, Chosen& out) {
  SettingsValues s(settings);
  const bool global = s.get(IPLS_bDisplayGlobalPal) != 0;
  const bool to_gray = s.get(IPLS_bScaleToGray) != 0;
  if (s.status() != ZERR_OK) return s.status();
  copy::Attrs d(descriptor);
  const DWORD filter = d.get(IMGATTR_FILTERID);
  if (d.status() != ZERR_OK) return d.status();
  if (filter != 11 && filter != STGFLT_ID_PACKEDDIB && filter != STGFLT_ID_MEMORY) return kBadDescriptor;
  const DWORD format = d.get(IMGATTR_COMPFORMAT);
  if (d.status() != ZERR_OK) return d.status();
  if (bitonal_format(format)) {
    if (!to_gray) return ZERR_OK;
    if (global) {
      out = Chosen{create_global_palette(), true};
    } else if (ZERR st = SelectGrayDisplayPalette(settings, &out.palette); st != ZERR_OK) {
      return st;
    }
  } else if (format == ZGCOMPJPEG) {
    // The global palette setting has no effect here; the handle is the cached one, so owned stays
    // false.
    out.palette = gray256_palette();
  } else if (format == ZGCOMPPACKDIB) {
    if (global) {
      out = Chosen{create_global_palette(), true};
    } else {
      // This is the handle the descriptor holds, so it is not marked as owned and realize does not
      // delete it.
      out.palette = static_cast<HPALETTE>(d.get(IMGATTR_HPALETTE));
      if (d.status() != ZERR_OK) return d.status();
    }
  } else {
    return ZERR_UNSUPPORTED_FORMAT;
  }
  // The bitonal case that needs no palette has already returned, so a zero here means one could
  // not be made or the descriptor has none.
  return out.palette == 0 ? kPaletteError : ZERR_OK;
}

ZERR realize(ImageDesc descriptor, HIPLSETTINGS settings, HWND window, HDC dc, BOOL foreground, UINT& count) {
  copy::Attrs d(descriptor);
  const DWORD samples = d.get(IMGATTR_SAMPLESPERPIXEL);
  if (d.status() != ZERR_OK) return d.status();
  // Pixels of three samples carry their own colour and need no palette, so this succeeds before
  // the format is even looked at.
  if (samples == 3) return ZERR_OK;
  Chosen chosen;
  if (ZERR s = choose(descriptor, settings, chosen); s != ZERR_OK) return s;
  if (chosen.palette == 0) return ZERR_OK;
  // The DC keeps what is selected into it: the library's own global palette
  // stands in for one made for this call.
  if (chosen.owned) {
    // The new palette has not been selected anywhere yet, so it can be deleted at once.
    ui::DeleteObject(chosen.palette);
    chosen = Chosen{shared_global_palette(), false};
    if (chosen.palette == 0) return kPaletteError;
  }
  TargetDC target(window, dc, true);
  if (target.get() == 0) return kBadDC;
  if (ui::GetObjectType(target.get()) == 0 || ui::GetObjectType(chosen.palette) != OBJ_PAL) return kPaletteError;
  // SelectPalette's last argument forces the palette into the background, hence the inversion of
  // foreground.
  ui::SelectPalette(target.get(), chosen.palette, foreground ? FALSE : TRUE);
  const UINT realized = ui::RealizePalette(target.get());
  if (realized == GDI_ERROR) return kPaletteError;
  count = realized;
  // Newly mapped entries can change how pixels already on the screen look, so the window is
  // repainted, without erasing its background first.
  if (realized > 0 && window != 0) ui::InvalidateRect(window, nullptr, FALSE);
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::palette

using namespace imglib::palette;

// With IPLS_bDisplayGlobalPal set, a packed DIB or a bitonal page shown as gray yields a new
// palette object that falls to the caller to delete. Otherwise the handle belongs to the gray
// cache or the descriptor and must be left alone.
ZEXPORT ZERR WINAPI IPLImageGetPalette(ImageDesc descriptor, HIPLSETTINGS settings, HPALETTE* palette) {
  if (palette == nullptr) return ZERR_BAD_POINTER;
  *palette = 0;
  Chosen chosen;
  const ZERR s = choose(descriptor, settings, chosen);
  if (s == ZERR_OK) *palette = chosen.palette;
  return s;
}

ZEXPORT ZERR WINAPI IPLImageRealizePalette(ImageDesc descriptor, HIPLSETTINGS settings, HWND window, HDC dc,
                                           BOOL foreground, UINT* count) {
  UINT realized = 0;
  const ZERR s = realize(descriptor, settings, window, dc, foreground, realized);
  if (count != nullptr) *count = s == ZERR_OK ? realized : 0;
  return s;
}
