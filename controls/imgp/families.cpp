// The image-cleanup families: the unit properties that convert their
// family's settings, Funit lengths, deskew angles and the page results.

#include <cmath>

#include "imgp_ctrl.h"

namespace {

// Converts the cleanup families' lengths when their unit changes, and turns stored skew and page
// results into values for the host. A unit setter passes its family's setting ids to switch_unit,
// which checks access, capability and range before ConvertSettings rewrites each setting in the
// session. The family's entry in Units must match the unit those settings are held in. Page
// results can be read only while PageEnd is firing.
constexpr DWORD kDespeckleIds[] = {0x10040009, 0x1004000A};
constexpr DWORD kDeshadeIds[] = {0x10060012, 0x10060013, 0x10060018, 0x10060019};
constexpr DWORD kHorzLineIds[] = {0x1007001E, 0x1007001F, 0x10070020, 0x10070021, 0x10070022};
constexpr DWORD kVertLineIds[] = {0x10070027, 0x10070028, 0x10070029, 0x1007002A, 0x1007002B};
constexpr DWORD kDeskewCap = 0x10080001;

}  // namespace

// Maps the property's unit to the Funit library's code; any other unit raises, so the final return
// is never the answer.
INT CZImgpCtrl::FunitUnitOf(SHORT unit) {
  switch (unit) {
    case ZGUNITENGLISH: return 1;
    case ZGUNITMETRIC: return 2;
    case ZGUNITPIXELS: return 4;
    default: ThrowErrorId(ZGERRBADUNIT);
  }
  return 0;
}

float CZImgpCtrl::LengthFromFunit(DWORD funit, SHORT unit, DWORD dpi) {
  const INT target = FunitUnitOf(unit);
  double value = 0;
  ThrowIfFailed(ZCLFunitConvert(funit, dpi, target, &value));
  return static_cast<float>(value);
}

// Each setting converted to the new unit at 100 dots per inch, then held
// inside those of its limits that are given in that unit.
void CZImgpCtrl::ConvertSettings(const DWORD* ids, size_t count, SHORT unit) {
  const INT target = FunitUnitOf(unit);
  for (size_t i = 0; i < count; ++i) {
    const DWORD funit = static_cast<DWORD>(GetSettingLong(ids[i]));
    double value = 0;
    ThrowIfFailed(ZCLFunitConvert(funit, 100, target, &value));
    // Indexes -3 and -4 ask for the setting's lower and upper limit, as the comparisons below use
    // them.
    const DWORD limits[2] = {static_cast<DWORD>(ReadSetting(ids[i], -3)), static_cast<DWORD>(ReadSetting(ids[i], -4))};
    for (int side = 0; side < 2; ++side) {
      WORD limit_unit = 0;
      double limit = 0;
      // A limit that is no Funit bounds nothing.
      if (ZCLFunitCrack(limits[side], &limit_unit, &limit) != 0 || limit_unit != target) continue;
      // With limits 0.1 and 2.0 in the target unit, 2.5 becomes 2.0 and 0.05 becomes 0.1.
      if (side == 0 && value < limit) value = limit;
      if (side == 1 && value > limit) value = limit;
    }
    Funit converted = 0;
    ThrowIfFailed(ZCLFunitCreate(target, value, &converted));
    // Settings are written one by one, so if a later id raises, the earlier ones stay converted.
    SetSettingLong(ids[i], static_cast<LONG>(converted));
  }
}

namespace {

// With convert_first the unit is recorded only after every setting has converted, and this
// function doesn't set the modified flag; otherwise unit and flag come before the conversion.
template <size_t N>
void switch_unit(CZImgpCtrl& c, int family, SHORT value, BOOL (CZImgpCtrl::*cap)(), const DWORD (&ids)[N],
                 bool convert_first) {
  if (!c.WriteGuard()) return;
  if ((c.*cap)() == 0) CZivraOcx::ThrowErrorId(ZGERRNOTCAPABLE);
  if (value < 0 || value > 2) CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  if (convert_first) {
    c.ConvertSettings(ids, N, value);
    c.Units[family] = value;
    return;
  }
  c.Units[family] = value;
  c.SetModifiedFlag();
  c.ConvertSettings(ids, N, value);
}

}  // namespace

void CZImgpCtrl::SetDespeckleUnit(SHORT value) {
  switch_unit(*this, zimgp::kDespeckle, value, &CZImgpCtrl::GetCapBool<0x10040006>, kDespeckleIds, true);
}
void CZImgpCtrl::SetDeshadeUnit(SHORT value) {
  switch_unit(*this, zimgp::kDeshade, value, &CZImgpCtrl::GetCapBool<0x10060001>, kDeshadeIds, false);
}
void CZImgpCtrl::SetHorzLineUnit(SHORT value) {
  switch_unit(*this, zimgp::kHorzLine, value, &CZImgpCtrl::GetCapBool<0x10070002>, kHorzLineIds, false);
}
void CZImgpCtrl::SetVertLineUnit(SHORT value) {
  switch_unit(*this, zimgp::kVertLine, value, &CZImgpCtrl::GetCapBool<0x10070010>, kVertLineIds, false);
}

// --- Deskew ------------------------------------------------------------------------------

float CZImgpCtrl::GetSkewMaxAngle() { return ScaledLongToFloat(GetLong<0x10080004, kDeskewCap>(), 10); }
// Angles travel in tenths of a degree: 1.5 is written as 15.
void CZImgpCtrl::SetSkewMaxAngle(float value) { SetLong<0x10080004, kDeskewCap>(FloatToScaledLong(value, 10)); }
float CZImgpCtrl::GetSkewMinAngle() { return ScaledLongToFloat(GetLong<0x10080003, kDeskewCap>(), 10); }
void CZImgpCtrl::SetSkewMinAngle(float value) { SetLong<0x10080003, kDeskewCap>(FloatToScaledLong(value, 10)); }

float CZImgpCtrl::SkewAngleOf(LONG stored) {
  // Zero would divide by zero below.
  if (stored == 0) return 0.0f;
  const double magnitude = std::fabs(static_cast<double>(stored));
  const double degrees = std::atan(10.0 / magnitude) * 180.0 / 3.14159265358979323846;
  // Adding 0.5 before truncating rounds to one decimal. A stored 100 gives atan(0.1) = 5.71
  // degrees, then 57.6, cut to 57, so 5.7; -100 gives the same, as the sign is dropped.
  return static_cast<float>(static_cast<LONG>(degrees * 10.0 + 0.5)) / 10.0f;
}

float CZImgpCtrl::GetPEImageSkew() {
  ThrowIfNoShow();
  // Testing the window first means a read outside PageEnd never reaches the session.
  CheckPageEnd();
  return SkewAngleOf(GetLong<0x10080007, kDeskewCap>());
}

LONG CZImgpCtrl::GetPESpecklesRemoved() {
  ThrowIfNoShow();
  CheckPageEnd();
  return GetLong<0x10040004, 0x10040001>();
}
