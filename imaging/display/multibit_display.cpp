// The multi-bit road: gray, palette and colour pages drawn band by band,
// scaled nearest neighbour or (bDisplayGlobalPal2) interpolated, as a
// device-independent bitmap on a colour device or, on a one-bit device,
// dithered to black and white through the printer tone curve.

#include <array>
#include <vector>

#include "core/image_object.h"
#include "core/window_calls.h"
#include "copy/descriptor_attrs.h"
#include "display/band_scale.h"
#include "display/display_roads.h"
#include "display/dither.h"
#include "display/target_dc.h"
#include "ipl/display.h"
#include "ipl/image.h"
#include "ipl/palette.h"
#include "palette/palette_make.h"
#include "palette/settings_values.h"
#include "stgfilter.h"

namespace imglib::display {
namespace {

constexpr ZERR kPaletteError = -146;

// A bottom-up DIB header: 24 bits, or 8 bits whose colour table holds the
// palette indexes 0 to 255.
struct BandDib {
  BITMAPINFOHEADER header;
  std::array<WORD, 256> indexes;

  BandDib(LONG width, LONG height, WORD bits) : header{sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB,
                                                       0, 0, 0, 0, 0} {
    for (unsigned i = 0; i < 256; ++i) indexes[i] = static_cast<WORD>(i);
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// The colour (blue, green, red) of entry i of a 1-sample page: its own
// palette, or gray i for a page that has none (a gray page whose source
// carried no colour map).
std::array<BYTE, 3> page_colour(const IPLImage& image, size_t i) {
  if (image.uNumColors == 0) return {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)};
  const BYTE* q = image.palette.data() + i * 4;
  return {q[0], q[1], q[2]};
}

// The palette of a 1-sample page selected as a background palette: the
// descriptor's, or one made from the image's own entries when the
// descriptor has none. The DC's palette comes back at the end.
class PagePalette {
 public:
  PagePalette(HDC dc, HPALETTE given, const IPLImage& image) : dc_(dc) {
    palette_ = given;
    if (ui::GetObjectType(given) != OBJ_PAL) {
      std::vector<PALETTEENTRY> entries(256);
      for (size_t i = 0; i < 256; ++i) {
        const auto q = page_colour(image, i);
        entries[i] = PALETTEENTRY{q[2], q[1], q[0], 0};
      }
      palette_ = made_ = palette::create_palette(entries);
    }
    if (palette_ != 0) {
      old_ = ui::SelectPalette(dc, palette_, TRUE);
      ui::RealizePalette(dc);
    }
  }
  ~PagePalette() {
    if (old_ != 0) ui::SelectPalette(dc_, old_, TRUE);
    if (made_ != 0) ui::DeleteObject(made_);
  }
  PagePalette(const PagePalette&) = delete;
  PagePalette& operator=(const PagePalette&) = delete;
  bool ok() const { return palette_ != 0; }

 private:
  HDC dc_;
  HPALETTE palette_ = 0;
  HPALETTE made_ = 0;
  HPALETTE old_ = 0;
};

struct Road {
  const DisplayCall& call;
  Geometry geometry;
  IPLImage* image = nullptr;
  DisplayCache* cache = nullptr;
  BandScale scale;
  DWORD rop = SRCCOPY;

  bool colour() const { return image->uSamplesPerPixel == 3; }
  LONG width() const { return geometry.destination.right - geometry.destination.left; }
  LONG height() const { return geometry.destination.bottom - geometry.destination.top; }
  size_t band_line_bytes() const { return (static_cast<size_t>(width()) * (colour() ? 3 : 1) + 3) & ~size_t{3}; }
};

// Each band's lines, filled and then drawn by `draw` (top, lines).
template <class Draw>
ZERR for_each_band(Road& road, LONG lines, size_t line_bytes, Draw draw) {
  const RECT& dest = road.geometry.destination;
  for (LONG top = dest.top; top < dest.bottom; top += lines) {
    const LONG n = std::min(lines, dest.bottom - top);
    road.scale.rect = RECT{dest.left, top, dest.right, top + n};
    if (ZERR s = scale_band(*road.image, *road.cache, road.scale, road.cache->band.data(), line_bytes);
        s != ZERR_OK) {
      return s;
    }
    if (ZERR s = draw(top, n); s != ZERR_OK) return s;
  }
  return ZERR_OK;
}

ZERR draw_dib(Road& road, HDC dc, LONG lines, size_t line_bytes) {
  const BandDib dib(road.width(), lines, road.colour() ? 24 : 8);
  const UINT usage = road.colour() ? DIB_RGB_COLORS : DIB_PAL_COLORS;
  return for_each_band(road, lines, line_bytes, [&](LONG top, LONG n) -> ZERR {
    const LONG y = road.geometry.visible.top + (top - road.geometry.destination.top);
    ui::StretchDIBits(dc, road.geometry.visible.left, y, road.width(), n, 0, 0, road.width(), n,
                      road.cache->band.data(), dib.info(), usage, SRCCOPY);
    return ZERR_OK;
  });
}

// How the page's pixels give their gray, with the luminance table of a
// palette: a ramp of grays (entry i gray i) is read as gray directly.
DitherInput dither_input(const IPLImage& image, std::array<uint8_t, 256>& luminance) {
  if (image.uSamplesPerPixel == 3) return DitherInput::colour;
  bool ramp = true;
  for (size_t i = 0; i < 256; ++i) {
    const auto q = page_colour(image, i);  // blue, green, red
    luminance[i] = static_cast<uint8_t>((299u * q[2] + 587u * q[1] + 114u * q[0]) / 1000u);
    ramp = ramp && q[0] == i && q[1] == i && q[2] == i;
  }
  return ramp ? DitherInput::gray : DitherInput::indexed;
}

ZERR draw_dithered(Road& road, HDC dc, LONG lines, size_t line_bytes) {
  std::array<uint8_t, 256> tone{};
  if (ZERR s = BuildPrinterToneCurve(road.call.geometry.settings, tone.data()); s != ZERR_OK) return s;
  std::array<uint8_t, 256> luminance{};
  const DitherInput input = dither_input(*road.image, luminance);
  const auto w = static_cast<uint32_t>(road.width());
  const size_t bit_bytes = dither_line_bytes(w);
  std::vector<uint8_t> bits(bit_bytes * static_cast<size_t>(lines));
  HBITMAP bitmap = ui::CreateBitmap(road.width(), lines, 1, 1, nullptr);
  HDC memory = ui::CreateCompatibleDC(dc);
  HGDIOBJ old = bitmap != 0 && memory != 0 ? ui::SelectObject(memory, bitmap) : 0;
  ZERR status = old == 0 ? kDisplayFailure : ZERR_OK;
  if (status == ZERR_OK) {
    const RECT& dest = road.geometry.destination;
    status = for_each_band(road, lines, line_bytes, [&](LONG top, LONG n) -> ZERR {
      for (LONG i = 0; i < n; ++i) {
        const size_t row = road.scale.fill_reverse ? static_cast<size_t>(n - 1 - i) : static_cast<size_t>(i);
        dither_line_to_bits(input, road.cache->band.data() + row * line_bytes, w, bits.data() + i * bit_bytes,
                            static_cast<uint32_t>(top + i), static_cast<uint32_t>(dest.left), tone.data(),
                            luminance.data());
      }
      if (ui::SetBitmapBits(bitmap, static_cast<DWORD>(bit_bytes * static_cast<size_t>(n)), bits.data()) == 0) {
        return kDisplayFailure;
      }
      ui::BitBlt(dc, road.geometry.visible.left, road.geometry.visible.top + (top - dest.top), road.width(), n, memory,
                 0, 0, road.rop);
      return ZERR_OK;
    });
  }
  if (old != 0) ui::SelectObject(memory, old);
  if (bitmap != 0) ui::DeleteObject(bitmap);
  if (memory != 0) ui::DeleteDC(memory);
  return status;
}

// With interpolation the band goes through the bilinear scaler of its kind
// of page: colour pages the colour scaler, pages whose palette is gray (or
// that have none) the gray scaler with their indexes taken as grays, other
// palette pages the palette scaler with the page's own palette, sorted.
void choose_filter(Road& road, SortedPalette& palette) {
  if (road.colour()) {
    road.scale.filter = BandFilter::colour;
    return;
  }
  std::array<BYTE, 256 * 4> entries{};
  for (size_t i = 0; i < 256; ++i) {
    const auto q = page_colour(*road.image, i);  // blue, green, red
    entries[i * 4] = q[2], entries[i * 4 + 1] = q[1], entries[i * 4 + 2] = q[0];
  }
  BOOL gray = FALSE;
  IsGrayPalette(entries.data(), &gray);
  if (gray) {
    road.scale.filter = BandFilter::gray;
    return;
  }
  sort_palette(entries.data(), palette);
  road.scale.palette = &palette;
  road.scale.filter = BandFilter::palette;
}

// The image in packed-bitmap lines, turned as the settings ask.
ZERR page_image(const DisplayCall& call, LONG rotation, Road& road) {
  HIPLIMAGE image = 0;
  if (ZERR s = held_image(call.geometry.descriptor, 2, image); s != ZERR_OK) return s;
  ZERR s = ZERR_OK;
  DWORD current = 1;
  if ((s = IPLImageGet(image, IPLI_uRotation, 0, &current, sizeof current)) != ZERR_OK) return s;
  if (current != static_cast<DWORD>(rotation)) {
    if ((s = IPLImageSet(image, IPLI_uRotation, 0, static_cast<DWORD>(rotation), sizeof(DWORD))) != ZERR_OK) return s;
  }
  if ((road.image = DerefImageHandle(image, &s)) == nullptr) return s;
  road.scale.handle = image;
  if (!road.image->lines.exists()) return ZERR_NOT_FOUND;
  if ((road.cache = road.image->display.get()) == nullptr) return ZERR_NO_MEMORY;
  return ZERR_OK;
}

}  // namespace

ZERR display_multibit(const DisplayCall& call) {
  TargetDC target(call.geometry.window, call.dc);
  if (target.get() == 0 && !(call.flags & IPL_DISPLAY_GEOMETRY_ONLY)) return kBadDC;
  Road road{call, {}, nullptr, nullptr, {}, SRCCOPY};
  ZERR s = compute_geometry(call.geometry, road.geometry);
  if (s == kNothingVisible) return ZERR_OK;
  if (s != ZERR_OK || (call.flags & IPL_DISPLAY_GEOMETRY_ONLY)) return s;
  SettingsValues settings(call.geometry.settings);
  const LONG rotation = settings.get(IPLS_uRotation);
  const auto rop = static_cast<DWORD>(settings.get(IPLS_dwBltRop));
  road.scale.hN = static_cast<uint32_t>(settings.get(IPLS_nHorzScaleNAct));
  road.scale.hM = static_cast<uint32_t>(settings.get(IPLS_nHorzScaleMAct));
  road.scale.vN = static_cast<uint32_t>(settings.get(IPLS_nVertScaleNAct));
  road.scale.vM = static_cast<uint32_t>(settings.get(IPLS_nVertScaleMAct));
  const bool interpolate = settings.get(IPLS_bDisplayGlobalPal2) != 0;
  if (settings.status() != ZERR_OK) return settings.status();
  road.rop = rop != 0 ? rop : SRCCOPY;
  if ((s = page_image(call, rotation, road)) != ZERR_OK) return s;
  SortedPalette sorted;
  if (interpolate) choose_filter(road, sorted);
  const size_t line_bytes = road.band_line_bytes();
  LONG lines = 0;
  if ((s = lines_per_band(kMultiBitBandBytes, line_bytes, road.height(), lines)) != ZERR_OK) return s;
  const bool one_bit = ui::GetDeviceCaps(target.get(), BITSPIXEL) == 1;
  if (!one_bit) {
    settings.set(IPLS_bFillReverse, 1);
    if (settings.status() != ZERR_OK) return settings.status();
  }
  road.scale.fill_reverse = settings.get(IPLS_bFillReverse) != 0;
  if (one_bit) return draw_dithered(road, target.get(), lines, line_bytes);
  if (road.colour()) return draw_dib(road, target.get(), lines, line_bytes);
  copy::Attrs d(call.geometry.descriptor);
  const auto given = static_cast<HPALETTE>(d.get(IMGATTR_HPALETTE));
  PagePalette palette(target.get(), d.status() == ZERR_OK ? given : 0, *road.image);
  if (!palette.ok()) return kPaletteError;
  return draw_dib(road, target.get(), lines, line_bytes);
}

}  // namespace imglib::display
