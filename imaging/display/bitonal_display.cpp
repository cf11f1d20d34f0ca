// The bitonal road: bands of run lines drawn black and white through a
// monochrome bitmap, or as gray palette indexes through a device-independent
// bitmap.

#include <array>
#include <vector>

#include "core/image_object.h"
#include "core/window_calls.h"
#include "display/bitonal_read.h"
#include "display/display_roads.h"
#include "display/target_dc.h"
#include "ipl/display.h"
#include "ipl/palette.h"
#include "palette/settings_values.h"
#include "stgfilter.h"
#include "win/user.h"

namespace imglib::display {
namespace {

// An 8-bit bottom-up DIB header whose colour table holds the palette
// indexes 0 to 255 (DIB_PAL_COLORS).
struct IndexDib {
  BITMAPINFOHEADER header;
  std::array<WORD, 256> indexes;

  IndexDib(LONG width, LONG height) : header{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0, 256, 0} {
    for (unsigned i = 0; i < 256; ++i) indexes[i] = static_cast<WORD>(i);
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};
static_assert(offsetof(IndexDib, indexes) == sizeof(BITMAPINFOHEADER));

// The monochrome bitmap of the black and white road, selected into a
// memory DC; all of it is let go at the end.
class MonoTarget {
 public:
  MonoTarget(HDC dc, LONG width, LONG lines) {
    bitmap_ = ui::CreateBitmap(width, lines, 1, 1, nullptr);
    memory_ = ui::CreateCompatibleDC(dc);
    if (bitmap_ != 0 && memory_ != 0) old_ = ui::SelectObject(memory_, bitmap_);
  }
  ~MonoTarget() {
    if (memory_ != 0 && old_ != 0) ui::SelectObject(memory_, old_);
    if (bitmap_ != 0) ui::DeleteObject(bitmap_);
    if (memory_ != 0) ui::DeleteDC(memory_);
  }
  MonoTarget(const MonoTarget&) = delete;
  MonoTarget& operator=(const MonoTarget&) = delete;

  bool ok() const { return old_ != 0; }
  HBITMAP bitmap() const { return bitmap_; }
  HDC dc() const { return memory_; }

 private:
  HBITMAP bitmap_ = 0;
  HDC memory_ = 0;
  HGDIOBJ old_ = 0;
};

// The gray palette selected as a background palette for the road, the DC's
// own palette back at the end.
class SelectedPalette {
 public:
  SelectedPalette(HDC dc, HPALETTE palette) : dc_(dc) {
    old_ = ui::SelectPalette(dc, palette, TRUE);
    ui::RealizePalette(dc);
  }
  ~SelectedPalette() {
    if (old_ != 0) ui::SelectPalette(dc_, old_, TRUE);
  }
  SelectedPalette(const SelectedPalette&) = delete;
  SelectedPalette& operator=(const SelectedPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE old_ = 0;
};

struct Road {
  const DisplayCall& call;
  Geometry geometry;
  RunPage page;
  BitonalView view;
  DisplayCache* cache = nullptr;
  DWORD rop = SRCCOPY;

  LONG width() const { return geometry.destination.right - geometry.destination.left; }
  LONG height() const { return geometry.destination.bottom - geometry.destination.top; }
  RECT band_rect(LONG top, LONG lines) const {
    return RECT{geometry.destination.left, top, geometry.destination.right, top + lines};
  }
};

// Gray: palette indexes a byte, drawn one to one.
ZERR draw_gray(Road& road, HDC dc) {
  HPALETTE palette = 0;
  if (ZERR s = SelectGrayDisplayPalette(road.call.geometry.settings, &palette); s != ZERR_OK) return s;
  const size_t line_bytes = (static_cast<size_t>(road.width()) + 31) & ~size_t{31};
  LONG lines = 0;
  if (ZERR s = lines_per_band(kBitonalBandBytes, line_bytes, road.height(), lines); s != ZERR_OK) return s;
  SelectedPalette selected(dc, palette);
  const IndexDib dib(static_cast<LONG>(line_bytes), lines);
  for (LONG top = road.geometry.destination.top; top < road.geometry.destination.bottom; top += lines) {
    const LONG n = std::min(lines, road.geometry.destination.bottom - top);
    road.view.request.rect = road.band_rect(top, n);
    if (ZERR s = read_band(road.page, *road.cache, road.view.request, road.cache->band.data(), line_bytes);
        s != ZERR_OK) {
      return s;
    }
    // The band fills the DIB's bottom rows; source rows count from there.
    const LONG y = road.geometry.visible.top + (top - road.geometry.destination.top);
    ui::StretchDIBits(dc, road.geometry.visible.left, y, road.width(), n, 0, 0, road.width(), n,
                      road.cache->band.data(), dib.info(), DIB_PAL_COLORS, SRCCOPY);
  }
  return ZERR_OK;
}

// Black and white: bits with a set bit white, through a monochrome bitmap.
ZERR draw_bw(Road& road, HDC dc) {
  const size_t line_bytes = ((static_cast<size_t>(road.width()) + 15) / 8) & ~size_t{1};
  LONG lines = 0;
  if (ZERR s = lines_per_band(kBitonalBandBytes, line_bytes, road.height(), lines); s != ZERR_OK) return s;
  MonoTarget mono(dc, road.width(), lines);
  if (!mono.ok()) return kDisplayFailure;
  road.view.request.invert = true;
  road.view.request.msb_first = true;
  for (LONG top = road.geometry.destination.top; top < road.geometry.destination.bottom; top += lines) {
    const LONG n = std::min(lines, road.geometry.destination.bottom - top);
    road.view.request.rect = road.band_rect(top, n);
    if (ZERR s = read_band(road.page, *road.cache, road.view.request, road.cache->band.data(), line_bytes);
        s != ZERR_OK) {
      return s;
    }
    if (ui::SetBitmapBits(mono.bitmap(), static_cast<DWORD>(line_bytes * static_cast<size_t>(n)),
                      road.cache->band.data()) == 0) {
      return kDisplayFailure;
    }
    const LONG y = road.geometry.visible.top + (top - road.geometry.destination.top);
    ui::BitBlt(dc, road.geometry.visible.left, y, road.width(), n, mono.dc(), 0, 0, road.rop);
  }
  return ZERR_OK;
}

}  // namespace

ZERR display_bitonal(const DisplayCall& call) {
  HIPLIMAGE image = 0;
  if (ZERR s = held_image(call.geometry.descriptor, 4, image); s != ZERR_OK) return s;
  Road road{call, {}, {}, {}, nullptr, SRCCOPY};
  ZERR s = compute_geometry(call.geometry, road.geometry);
  if (s == kNothingVisible) return ZERR_OK;
  if (s != ZERR_OK) return s;
  if ((call.flags & IPL_DISPLAY_GEOMETRY_ONLY) || ui::IsRectEmpty(&road.geometry.destination)) return ZERR_OK;
  SettingsValues settings(call.geometry.settings);
  const bool gray = settings.get(IPLS_bScaleToGray) != 0;
  const auto rop = static_cast<DWORD>(settings.get(IPLS_dwBltRop));
  // The gray road fills its bottom-up bitmap from the band's last line.
  settings.set(IPLS_bFillReverse, gray ? 1 : 0);
  if (settings.status() != ZERR_OK) return settings.status();
  road.rop = rop != 0 ? rop : SRCCOPY;
  if ((s = read_view(call.geometry.settings, road.view)) != ZERR_OK) return s;
  if ((s = page_for_view(image, road.view.rotation, road.page)) != ZERR_OK) return s;
  IPLImage* object = DerefImageHandle(image, &s);
  if (object == nullptr) return s;
  if ((road.cache = object->display.get()) == nullptr) return ZERR_NO_MEMORY;
  TargetDC target(call.geometry.window, call.dc);
  if (target.get() == 0) return kBadDC;
  return gray ? draw_gray(road, target.get()) : draw_bw(road, target.get());
}

}  // namespace imglib::display
