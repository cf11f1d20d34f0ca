// The display geometry: scale factors from the explicit ratio or the fit
// modes, corrected for unequal resolutions; the centre kept across a
// rotation; the display handle's settings; zooming onto a rectangle; window
// points as image pixels.

#include <algorithm>
#include <utility>

#include "view_ctrl.h"

namespace {

constexpr ZERR kBadScaleFactors = -32378;  // "Invalid scale factors supplied"
constexpr LONG kBandZoomLimit = 3;
constexpr LONG kZoneZoomLimit = 40;

// enumZGRotate as the display setting's bit and as degrees.
constexpr LONG kRotationBits[] = {1, 2, 4, 8};
constexpr LONG kRotationDegrees[] = {0, 90, 180, 270};

bool quarter_turned(SHORT rotation) { return rotation == 1 || rotation == 3; }
LONG degrees_of(SHORT rotation) { return kRotationDegrees[rotation & 3]; }

LONG width_of(const RECT& r) { return r.right - r.left; }
LONG height_of(const RECT& r) { return r.bottom - r.top; }

// a × b / c truncated, in 64 bits so that large pages do not wrap; the
// result is what 32-bit arithmetic gives wherever that does not overflow.
LONG mul_div(LONG a, DWORD b, DWORD c) {
  return static_cast<LONG>(static_cast<unsigned long long>(static_cast<DWORD>(a)) * b / c);
}

}  // namespace

RECT CZViewCtrl::ClientArea() {
  RECT area{};
  if (GetHwnd() != 0) {
    GetClientRect(GetHwnd(), &area);
  } else {
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    area = RECT{0, 0, cx, cy};
  }
  return area;
}

void CZViewCtrl::GetImageResolution(ImageDesc image, DWORD* xdpi, DWORD* ydpi) {
  ZERR status = 0;
  DWORD x = GetImageAttr(image, IMGATTR_XRES, &status);
  ThrowIfFailed(status);
  DWORD y = GetImageAttr(image, IMGATTR_YRES, &status);
  ThrowIfFailed(status);
  if (x == 0) x = 100;
  if (y == 0) y = x;
  *xdpi = x;
  *ydpi = y;
}

// The ratio (divisor high, multiplier low as ZCLAdjustRatio packs n/m)
// that fits the corrected page into the window on the axis the fit flags
// choose.
BOOL CZViewCtrl::FitScaleFactors(const RECT& corrected, const RECT& window, DWORD* ratio) {
  RECT source = corrected;
  RECT target = window;
  ZCLScaleFactors fit{};
  if (ZCLFindFitToRectScaleFactors(&source, &target, &fit) != 0) return FALSE;
  const LONG order = ZCLCompareRatio(fit.xDen, fit.xNum, fit.yDen, fit.yNum);
  bool horizontal = order >= 0 ? FitWidth != FALSE : FitHeight == FALSE;
  const UINT divisor = horizontal ? fit.xDen : fit.yDen;
  const UINT multiplier = horizontal ? fit.xNum : fit.yNum;
  *ratio = ZCLAdjustRatio(divisor, multiplier, static_cast<UINT>(largest_term_), +1);
  return TRUE;
}

void CZViewCtrl::ComputeDisplayGeometry() {
  const RECT window = ClientArea();
  DWORD xdpi = 0, ydpi = 0;
  GetImageResolution(image_, &xdpi, &ydpi);
  const bool turned = quarter_turned(Rotation);
  // A: the image as it stands on the screen; B: A corrected for unequal
  // resolution.
  const RECT a{0, 0, turned ? ActualHeight : ActualWidth, turned ? ActualWidth : ActualHeight};
  RECT b = a;
  const DWORD across = turned ? ydpi : xdpi;
  const DWORD down = turned ? xdpi : ydpi;
  if (across > down) {
    b.bottom = mul_div(b.bottom, across, down);
  } else if (down > across) {
    b.right = mul_div(b.right, down, across);
  }
  DWORD ratio = 0;
  if (!FitWidth && !FitHeight) {
    ratio = ZCLAdjustRatio(static_cast<UINT>(ScaleN), static_cast<UINT>(ScaleM), static_cast<UINT>(largest_term_), +1);
  } else if (!FitScaleFactors(b, window, &ratio)) {
    ThrowIfFailed(kBadScaleFactors);
  }
  const BYTE n = static_cast<BYTE>(ZCL_RATIO_NUM(ratio));
  const BYTE m = static_cast<BYTE>(ZCL_RATIO_DEN(ratio));
  ZCLScaleFactors f{m, n, m, n};
  RECT r = b;
  if (ZCL32ScaleRect(&r, f) != 0) ThrowIfFailed(kBadScaleFactors);
  ThrowIfFailed(ZCL32FindFitToRectScaleFactors(&a, &r, &f));
  r = a;
  ThrowIfFailed(ZCL32ScaleRect(&r, f));
  if (turned) f = ZCLScaleFactors{f.yNum, f.yDen, f.xNum, f.xDen};
  factors_ = f;
  DisplayWidth = width_of(r);
  DisplayHeight = height_of(r);
  // The ratio in effect, from one axis: the vertical divisor with the
  // horizontal multiplier would mix two unreduced pairs (50/100 and 1/2
  // give 100:1 for a zoom of one half).
  if (FitWidth || FitHeight) {
    ScaleN = f.yDen;
    ScaleM = f.yNum;
  }
}

void CZViewCtrl::KeepCentre() {
  const RECT client = ClientArea();
  const LONG cw = width_of(client), ch = height_of(client);
  if (geometry_initialised_ && Rotation != rotation_in_effect_) {
    XOffset = static_cast<SHORT>(XOffset + cw / 2);
    YOffset = static_cast<SHORT>(YOffset + ch / 2);
    RECT point{0, 0, 0, 0};
    ThrowIfFailed(ZCLDRectToLRect(ActualWidth, ActualHeight, &previous_factors_, degrees_of(rotation_in_effect_),
                                  -XOffset, -YOffset, &point));
    ThrowIfFailed(ZCLLRectToDRect(ActualWidth, ActualHeight, &previous_factors_, degrees_of(Rotation), 0, 0, &point));
    XOffset = static_cast<SHORT>(point.left - cw / 2);
    YOffset = static_cast<SHORT>(point.top - ch / 2);
    pan_anchor_x_ = XOffset;
    pan_anchor_y_ = YOffset;
  }
  rotation_in_effect_ = Rotation;
  previous_factors_ = factors_;
  geometry_initialised_ = TRUE;
}

void CZViewCtrl::ApplyDisplaySettings() {
  auto set = [this](DWORD id, LONG value) { ThrowIfFailed(ZVSetSetting(display_, id, value, sizeof(LONG))); };
  set(ZVD_bHorzEmphasis, XSaturate ? 1 : 0);
  set(ZVD_bVertEmphasis, YSaturate ? 1 : 0);
  set(ZVD_bScaleToGray, Gray ? 1 : 0);
  set(ZVD_uRotation, kRotationBits[Rotation & 3]);
  set(ZVD_nHorzScaleN, factors_.xDen);
  set(ZVD_nHorzScaleM, factors_.xNum);
  set(ZVD_nVertScaleN, factors_.yDen);
  set(ZVD_nVertScaleM, factors_.yNum);
  set(ZVD_bFitWidth, 0);
  set(ZVD_bFitHeight, 0);
  set(ZVD_bFitWindow, 0);
  set(ZVD_bFillWindow, 0);
}

void CZViewCtrl::ZoomToRect(RECT rect, BOOL band) {
  RECT w = ClientArea();
  w.right -= GetSystemMetrics(SM_CXVSCROLL);
  w.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (width_of(rect) > height_of(rect)) {
    rect.bottom = rect.top + width_of(rect);
    w.bottom = w.top + width_of(w);
  } else {
    rect.right = rect.left + height_of(rect);
    w.right = w.left + height_of(w);
  }
  ZCLScaleFactors f{};
  ZERR status = ZCL32DRectToLRect(ActualWidth, ActualHeight, &previous_factors_, degrees_of(rotation_in_effect_),
                                  -XOffset, -YOffset, &rect);
  if (status == 0) status = ZCL32FindFitToRectScaleFactors(&rect, &w, &f);
  const LONG limit = band ? kBandZoomLimit : kZoneZoomLimit;
  if (status == 0 && ZCLCompareRatio(f.xDen, f.xNum, 1, static_cast<UINT>(limit)) < 0) status = kBadScaleFactors;
  if (status == 0) status = ZCL32LRectToDRect(ActualWidth, ActualHeight, &f, degrees_of(rotation_in_effect_), 0, 0, &rect);
  if (status != 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    EndGesture();
    if (status != kBadScaleFactors) ThrowIfFailed(status);
    return;
  }
  XOffset = static_cast<SHORT>(rect.left);
  YOffset = static_cast<SHORT>(rect.top);
  Rotation = rotation_in_effect_;
  FitWidth = FitHeight = FALSE;
  ScaleN = f.xDen;
  ScaleM = f.xNum;
  factors_ = previous_factors_ = f;
  geometry_initialised_ = TRUE;
}

POINT CZViewCtrl::WindowToImagePoint(LONG x, LONG y) {
  DWORD xdpi = 0, ydpi = 0;
  GetImageResolution(image_, &xdpi, &ydpi);
  RECT point{x, y, x, y};
  ThrowIfFailed(ZCL32DRectToLRect(ActualWidth, ActualHeight, &factors_, degrees_of(Rotation), -XOffset, -YOffset,
                                  &point));
  return POINT{static_cast<SHORT>(point.left), static_cast<SHORT>(point.top)};
}
