#pragma once
// The members of the view and the scan control that the dual display uses,
// and the conversions of their values.

#include "win/forms.h"
#include "win/ocx.h"

namespace zdualdisplay {

// View control ("ZViewLib.ZView").
enum ViewMember : DISPID {
  kAction = 17,
  kBandingMode = 19,
  kFileName = 31,
  kFitHeight = 32,
  kFitWidth = 33,
  kProductVersion = 44,
  kZoneCount = 58,
  kZoneBorderColor = 64,
  kZoneHeight = 68,
  kZoneWidth = 69,
  kZoneTop = 70,
  kZoneLeft = 71,
  kZoneUnits = 73,
  kZoneAction = 77,
  kClear = 88,
};
inline constexpr SHORT kActionRefresh = 2;     // ZWACTIONREFRESH
inline constexpr SHORT kBandingEdit = 4;       // ZWBANDINGMODEZONEEDIT
inline constexpr SHORT kBandingCreateEdit = 5;  // ZWBANDINGMODEZONECREATEEDIT
inline constexpr SHORT kZoneDelete = 1;        // ZWZONEACTIONDELETE
inline constexpr SHORT kZoneCreate = 3;        // ZWZONEACTIONCREATE
inline constexpr SHORT kUnitPixels = 2;        // ZGUNITPIXELS
inline constexpr LONG kRed = 0x0000FF;         // RGB(255, 0, 0)

// Scan control.
enum ScanMember : DISPID {
  kUnit = 2,
  kScanSideMode = 40,
  kScanSizeLength = 41,
  kScanSizeWidth = 42,
  kScanSizePixels = 43,
  kPickingRect = 69,
  kPickingPixels = 70,
  kPickingTop = 71,
  kPickingLeft = 72,
  kPickingWidth = 73,
  kPickingHeight = 74,
  kDisplayCtl1 = 82,
  kDisplayCtl2 = 83,
};

// A value read from a control as the type wanted (the read's variant is
// cleared); a value that does not convert raises COleException.
float as_float(VARIANT v);
LONG as_long(VARIANT v);
inline bool as_bool(VARIANT v) { return as_long(v) != 0; }
VARIANT float_value(float value);
VARIANT short_value(SHORT value);
VARIANT bool_value(bool value);

inline SHORT zone_count(zwin::forms::OleControl& view) { return static_cast<SHORT>(as_long(view.Get(kZoneCount))); }

}  // namespace zdualdisplay
