// Where a page lands in a window: the fit modes or the requested ratios,
// the correction of unequal resolutions, the scaled page (cut at 32767
// pixels) and the part of it that the update rectangle shows.

#include "display/geometry.h"

#include <algorithm>
#include <utility>

#include "copy/descriptor_attrs.h"
#include "core/window_calls.h"
#include "ipl/display.h"
#include "ipl/image.h"
#include "palette/settings_values.h"
#include "stgfilter.h"
#include "win/user.h"
#include "zcl/geometry.h"

namespace imglib::display {
namespace {

constexpr ZERR kNoWindow = -23;          // "Window handle parameter not supplied"
constexpr ZERR kNothingVisible = -32391;  // "Bad context value: OutputRect"
constexpr LONG kScaledLimit = 0x7FFF;

bool quarter_turn(LONG rotation) { return rotation == 2 || rotation == 8; }

struct Request {
  LONG rotation;
  bool fit_width, fit_height, fit_window, fill_window;
  LONG hN, hM, vN, vM;

  bool fit() const { return fit_width || fit_height || fit_window || fill_window; }
  bool unequal() const { return !fit() && (hN != vN || hM != vM); }
};

ZERR read_request(SettingsValues& s, Request& r) {
  r.rotation = s.get(IPLS_uRotation);
  r.fit_width = s.get(IPLS_bFitWidth) != 0;
  r.fit_height = s.get(IPLS_bFitHeight) != 0;
  r.fit_window = s.get(IPLS_bFitWindow) != 0;
  r.fill_window = s.get(IPLS_bFillWindow) != 0;
  r.hN = s.get(IPLS_nHorzScaleN);
  r.hM = s.get(IPLS_nHorzScaleM);
  r.vN = s.get(IPLS_nVertScaleN);
  r.vM = s.get(IPLS_nVertScaleM);
  return s.status();
}

// The magnification pair chosen by the fit flags: both axes take one.
ZCLScaleFactors fit_factors(const Request& r, const RECT& work, const RECT& window) {
  ZCLScaleFactors f{};
  ZCL32FindFitToRectScaleFactors(&work, &window, &f);
  // x magnification below y: xNum / xDen < yNum / yDen.
  const bool x_smaller = f.xNum * f.yDen < f.yNum * f.xDen;
  bool take_x;
  if (r.fit_window || (r.fit_width && r.fit_height)) {
    take_x = x_smaller;
  } else if (r.fill_window) {
    take_x = !x_smaller;
  } else {
    take_x = r.fit_width;
  }
  if (take_x) return ZCLScaleFactors{f.xNum, f.xDen, f.xNum, f.xDen};
  return ZCLScaleFactors{f.yNum, f.yDen, f.yNum, f.yDen};
}

ZERR window_rectangle(const GeometryInput& in, bool fit, RECT& window) {
  if (in.window_rect != nullptr) {
    window = *in.window_rect;
  } else if (in.window != 0 && ui::GetClientRect(in.window, &window)) {
  } else if (fit) {
    return kNoWindow;
  } else {
    window = RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  }
  return ZERR_OK;
}

}  // namespace

ZERR compute_geometry(const GeometryInput& in, Geometry& out) {
  copy::Attrs d(in.descriptor);
  const LONG width = static_cast<LONG>(d.get(IMGATTR_WIDTH));
  const LONG height = static_cast<LONG>(d.get(IMGATTR_HEIGHT));
  DWORD xres = d.get(IMGATTR_XRES);
  DWORD yres = d.get(IMGATTR_YRES);
  if (d.status() != ZERR_OK) return d.status();
  SettingsValues s(in.settings);
  Request r{};
  if (ZERR st = read_request(s, r); st != ZERR_OK) return st;

  // 1. The image rectangle, its sides exchanged for a quarter turn.
  RECT image = in.image_rect != nullptr ? *in.image_rect : RECT{0, 0, width, height};
  const bool turn = quarter_turn(r.rotation);
  if (turn) {
    image = RECT{image.left, image.top, image.left + (image.bottom - image.top), image.top + (image.right - image.left)};
    std::swap(xres, yres);
  }
  // 2, 3. Window, update and visible rectangles.
  RECT window{};
  if (ZERR st = window_rectangle(in, r.fit(), window); st != ZERR_OK) return st;
  const RECT update = in.update_rect != nullptr ? *in.update_rect : window;
  RECT visible{};
  ui::IntersectRect(&visible, &window, &update);
  // 4. Unequal resolutions stretch the longer side of a working copy.
  const bool correct = !r.unequal() && xres != yres && xres > 0 && yres > 0;
  RECT work = image;
  if (correct) {
    if (xres > yres) {
      work.bottom = static_cast<LONG>(int64_t{work.bottom} * xres / yres);
    } else {
      work.right = static_cast<LONG>(int64_t{work.right} * yres / xres);
    }
  }
  // 5, 6. The magnification pairs.
  ZCLScaleFactors f = r.fit() ? fit_factors(r, work, window)
                              : ZCLScaleFactors{static_cast<BYTE>(r.hM), static_cast<BYTE>(r.hN),
                                                static_cast<BYTE>(r.vM), static_cast<BYTE>(r.vN)};
  if (correct) {
    RECT scaled = work;
    ZCL32ScaleRect(&scaled, f);
    ZCL32FindFitToRectScaleFactors(&image, &scaled, &f);
  }
  // 7. The ratios actually used: N source pixels on M display pixels.
  s.set(IPLS_nHorzScaleNAct, f.xDen);
  s.set(IPLS_nHorzScaleMAct, f.xNum);
  s.set(IPLS_nVertScaleNAct, f.yDen);
  s.set(IPLS_nVertScaleMAct, f.yNum);
  // 8. The visible rectangle in scaled page coordinates.
  const LONG dx = in.x_offset - window.left, dy = in.y_offset - window.top;
  RECT dest = visible;
  ui::OffsetRect(&dest, dx, dy);
  // 9. The scaled page, cut at 32767.
  if (turn && r.unequal()) f = ZCLScaleFactors{f.yNum, f.yDen, f.xNum, f.xDen};
  RECT scaled = image;
  ZCL32ScaleRect(&scaled, f);
  scaled.right = std::min(scaled.right, kScaledLimit);
  scaled.bottom = std::min(scaled.bottom, kScaledLimit);
  s.set(IPLS_nScaleWidth, scaled.right - scaled.left);
  s.set(IPLS_nScaleHeight, scaled.bottom - scaled.top);
  // 10. A corrected quarter turn reports its ratios exchanged.
  if (turn && correct) {
    s.set(IPLS_nHorzScaleNAct, f.yDen);
    s.set(IPLS_nHorzScaleMAct, f.yNum);
    s.set(IPLS_nVertScaleNAct, f.xDen);
    s.set(IPLS_nVertScaleMAct, f.xNum);
  }
  if (s.status() != ZERR_OK) return s.status();
  // 11. What of the scaled page shows.
  ui::OffsetRect(&dest, scaled.left, scaled.top);
  if (ui::IsRectEmpty(&visible) || IPLRectClip(&dest, &scaled) != ZERR_OK) return kNothingVisible;
  out.destination = dest;
  out.visible = RECT{dest.left - dx - scaled.left, dest.top - dy - scaled.top, dest.right - dx - scaled.left,
                     dest.bottom - dy - scaled.top};
  return ZERR_OK;
}

}  // namespace imglib::display

using namespace imglib::display;

ZEXPORT ZERR WINAPI ComputeDisplayGeometry(ImageDesc descriptor, HIPLSETTINGS settings, HWND window,
                                           const RECT* imageRect, const RECT* windowRect, const RECT* updateRect,
                                           LONG xOffset, LONG yOffset, RECT* destination, RECT* visible) {
  Geometry g;
  const ZERR s = compute_geometry(
      GeometryInput{descriptor, settings, window, imageRect, windowRect, updateRect, xOffset, yOffset}, g);
  if (s != ZERR_OK) return s;
  if (destination != nullptr) *destination = g.destination;
  if (visible != nullptr) *visible = g.visible;
  return ZERR_OK;
}
