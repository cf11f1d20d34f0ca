// The scan parameters that are more than a stored value: the capability
// check, the device-side values (front and back, chosen by ScanSideMode)
// with the picking rectangle and its units, and the values read from the
// engine at each access.

#include <cmath>
#include <cstdio>

#include "object/scan_ctrl.h"
#include "zcl/bits.h"
#include "zrq310.h"

namespace {

constexpr DWORD kBacksideEnable = 0x10010042;  // bBacksideEnable
constexpr DWORD kRotateVersion = 0x100100D6;   // uRotateVersion
constexpr DWORD kCustomResult = 0x1001002D;    // bufCustomRes
constexpr DWORD kCustomBytes = 80;
constexpr LONG kMaxPicking = 60000;

// The unit codes of the properties (0 English, 1 metric, 2 pixels) as the
// rectangle types of the scanning API.
constexpr LONG kRectType[] = {1, 2, 4};
constexpr SHORT kPixels = 2;

}  // namespace

LONG CZScanCtrl::CapabilityBitRefusal(LONG value, LONG mask) {
  if (value == 0 && !AmbientUserMode()) return 0;
  return !ZCLOneBit(static_cast<DWORD>(value)) || (value & mask) != value ? ZGERRVBINVALIDPROPERTYVALUE : 0;
}

// --- Device sides ------------------------------------------------------------

int CZScanCtrl::Side() const { return props.ScanSideMode == 1 ? 1 : 0; }

SHORT CZScanCtrl::GetDeviceRotate() { return SideSettings.rotate[Side()]; }

void CZScanCtrl::SetDeviceRotate(SHORT value) {
  if (value < 0 || value > 3) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  SideSettings.rotate[Side()] = value;
  SetModifiedFlag();
}

void CZScanCtrl::SetDevicePickingPixels(BOOL value) {
  const int side = Side();
  const LONG flag = value ? TRUE : FALSE;
  if (flag == SideSettings.pick_pixels[side]) return;
  if (flag) {
    ConvertSide(side, kPixels, Unit);
  } else {
    ConvertSide(side, Unit, kPixels);
  }
  SideSettings.pick_pixels[side] = flag;
  SetModifiedFlag();
}

float CZScanCtrl::GetPicking(LONG (SideCache::*pair)[2]) {
  const int side = Side();
  return static_cast<float>((SideSettings.*pair)[side]) / static_cast<float>(PickingScale(side));
}

void CZScanCtrl::SetPicking(LONG (SideCache::*pair)[2], float value) {
  const int side = Side();
  const double scale = PickingScale(side);
  const double scaled = std::trunc(static_cast<double>(value) * scale + 0.1 / scale);
  if (!(scaled >= 0 && scaled <= kMaxPicking)) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  (SideSettings.*pair)[side] = static_cast<LONG>(scaled);
  SetModifiedFlag();
}

// Hundredths of the unit, or pixels.
LONG CZScanCtrl::PickingScale(int side) const { return SideSettings.pick_pixels[side] ? 1 : 100; }

// --- Units ---------------------------------------------------------------------

void CZScanCtrl::SetUnit(SHORT unit) {
  if (unit != ZGUNITENGLISH && unit != ZGUNITMETRIC) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ConvertPickingUnits(unit, Unit);
  for (zscan::Slot slot : {zscan::kImageProc, zscan::kFormProc}) {
    if (slots_[slot] != 0) SetPropertyByName(ControlOfNumber(slots_[slot]), "PrivateUnit", VT_I2, &unit);
  }
  Unit = unit;
  SetModifiedFlag();
}

// Both sides' rectangles from one unit code to another; a side held in
// pixels stays as it is between English and metric.
void CZScanCtrl::ConvertPickingUnits(SHORT to, SHORT from) {
  if (to == from) return;
  for (int side : {0, 1}) {
    if (SideSettings.pick_pixels[side] && to != kPixels && from != kPixels) continue;
    ConvertSide(side, to, from);
  }
}

void CZScanCtrl::ConvertSide(int side, SHORT to, SHORT from) {
  if (to == from) return;
  if (to < 0 || to > kPixels || from < 0 || from > kPixels) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  const ZRQUnitRect source{kRectType[from], SideSettings.top[side], SideSettings.left[side], SideSettings.width[side],
                           SideSettings.height[side]};
  const DWORD dpi = static_cast<DWORD>(ZRQAcbDpiToInt(static_cast<DWORD>(props.ScanDpi)));
  ZRQUnitRect out{};
  ThrowIfFailed(ZRQMakeUnitClip(&source, dpi, dpi, kRectType[to], &out));
  SideSettings.top[side] = out.c1;
  SideSettings.left[side] = out.c2;
  SideSettings.width[side] = out.c3;
  SideSettings.height[side] = out.c4;
}

// --- Read from the engine at each access -----------------------------------------

BOOL CZScanCtrl::BackSideCapable() {
  BOOL capable = FALSE;
  ThrowIfFailed(zctl::Services().get_cap(EngineSession, kBacksideEnable, &capable, sizeof capable));
  return capable != 0 ? TRUE : FALSE;
}

BOOL CZScanCtrl::GetScanBackCap() {
  ThrowIfNoShow();
  return BackSideCapable();
}

BOOL CZScanCtrl::GetDeviceRotateCap() {
  ThrowIfNoShow();
  DWORD version = 0;
  return zctl::Services().get_setting(EngineSession, kRotateVersion, &version, sizeof version) == 0 ? TRUE : FALSE;
}

BOOL CZScanCtrl::GetDeviceReserved() {
  ThrowIfNoShow();
  return IsReserved();
}

// The last custom command's result: "00" when it begins with a zero byte,
// else all its bytes as pairs of hexadecimal digits.
std::string CZScanCtrl::GetScanCustomRes() {
  ThrowIfNoShow();
  BYTE result[kCustomBytes] = {};
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kCustomResult, result, sizeof result));
  if (result[0] == 0) return "00";
  std::string text;
  for (BYTE b : result) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

float CZScanCtrl::GetScanSizeLength() { return ScanSizeHalf(1); }
float CZScanCtrl::GetScanSizeWidth() { return ScanSizeHalf(0); }

// The paper size's width (half 0) or length (half 1) in the unit of the
// picking values, at the current side's rotation.
float CZScanCtrl::ScanSizeHalf(int half) {
  ThrowIfNoShow();
  const INT unit = props.ScanSizePixels ? 4 : (Unit == ZGUNITMETRIC ? 2 : 1);
  constexpr INT kRotation[] = {1, 2, 4, 8};
  const SHORT rotate = SideSettings.rotate[Side()];
  const INT order = rotate >= 0 && rotate <= 3 ? kRotation[rotate] : 1;
  WORD out[2] = {};
  ThrowIfFailed(ZVDimGet(EngineSession, static_cast<DWORD>(props.ScanSize), static_cast<DWORD>(props.ScanDpi),
                         props.ScanDirection, order, unit, out));
  return static_cast<float>(out[half]) / (props.ScanSizePixels ? 1.0f : 100.0f);
}
