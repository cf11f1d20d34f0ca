// The zone list, the Zone properties of the active zone, ZoneAction and the
// zones' places in the window.

#include <cmath>

#include "view_ctrl.h"

namespace {

constexpr size_t kMostZones = 255;
constexpr SHORT kLastBorderStyle = 6;
constexpr SHORT kLastFillStyle = 7;
constexpr SHORT kWidestBorder = 8192;
// Indexed by Rotation & 3, so the index stays within the table: a Rotation of 5 gives 1, which is
// 90 degrees.
constexpr LONG kDegrees[] = {0, 90, 180, 270};

}  // namespace

// --- The list ---------------------------------------------------------------------

zview::ViewZone* CZViewCtrl::FindZone(LONG n) {
  // Zone numbers start at 1, and 0 is valid and means no zone, so callers must expect null for it.
  // The list holds pointers, so a zone keeps its address when others are inserted or erased.
  if (n < 0 || n > static_cast<LONG>(zones_.size())) ThrowErrorId(ZGERRINVALIDACTIVEZONE);
  return n == 0 ? nullptr : zones_[static_cast<size_t>(n - 1)].get();
}

zview::ViewZone* CZViewCtrl::ActiveZone() { return ZoneActive == 0 ? nullptr : FindZone(ZoneActive); }

// Puts a new default zone at number n and makes it active. With three zones, n = 2 turns the old 2
// and 3 into 3 and 4, while n = 4 appends. The list stops at 255 zones.
void CZViewCtrl::CreateZone(LONG n) {
  if (n < 1 || n > static_cast<LONG>(zones_.size()) + 1 || n > static_cast<LONG>(kMostZones)) {
    ThrowErrorId(ZGERRINVALIDACTIVEZONE);
  }
  zones_.insert(zones_.begin() + (n - 1), std::make_unique<zview::ViewZone>());
  ZoneCount = static_cast<SHORT>(zones_.size());
  ZoneActive = static_cast<SHORT>(n);
}

BOOL CZViewCtrl::DeleteZone(LONG n) {
  if (n < 1 || n > static_cast<LONG>(zones_.size())) ThrowErrorId(ZGERRINVALIDACTIVEZONE);
  SHORT cancel = 0;
  // The handler gets a reference to cancel; a nonzero value left there keeps the zone and the
  // active number as they are.
  VARIANT arg = zwin::ocx::arg_ref(cancel);
  FireEvent(zview::kZonePreDelete, std::span<VARIANT>(&arg, 1));
  if (cancel != 0) return FALSE;
  zones_.erase(zones_.begin() + (n - 1));
  ZoneCount = static_cast<SHORT>(zones_.size());
  // Later zones have moved down by one number, so the old active number could name another zone.
  // It is cleared before the event, so in user mode a handler that reads a zone property without
  // first choosing a zone gets the invalid active zone error.
  ZoneActive = 0;
  FireEvent(zview::kZoneDelete);
  return TRUE;
}

// Walks the list by number: a zone its handler keeps is passed over, so the
// walk ends whatever the handlers answer.
void CZViewCtrl::DeleteAllZones() {
  LONG n = 1;
  while (n <= static_cast<LONG>(zones_.size())) {
    // A deletion moves the next zone into number n, so n advances only past a kept one. With three
    // zones and the second kept, n = 1 deletes the first, passes the second, and n = 2 deletes the
    // third.
    if (!DeleteZone(n)) ++n;
  }
}

// --- Places in the window ----------------------------------------------------------

void CZViewCtrl::ZoneClipToDisplayRect(zview::ViewZone& z) {
  DWORD xdpi = 0, ydpi = 0;
  GetImageResolution(image_, &xdpi, &ydpi);
  ZRQUnitRect px{};
  // The clip becomes image pixels (unit 4) at the image's own resolution, is shifted by the zone
  // offsets, and is then mapped to the window by zoom, rotation and scroll.
  ThrowIfFailed(ZRQMakeUnitClip(&z.clip, xdpi, ydpi, 4, &px));
  // The clip holds top, left, width and height, a RECT its four edges: with no offsets, top 20,
  // left 10, width 100 and height 50 become left 10, top 20, right 110, bottom 70.
  RECT r{px.c2 + ZoneXOffset, px.c1 + ZoneYOffset, px.c2 + px.c3 + ZoneXOffset, px.c1 + px.c4 + ZoneYOffset};
  ThrowIfFailed(ZCLLRectToDRect(ActualWidth, ActualHeight, &factors_, kDegrees[Rotation & 3], -XOffset, -YOffset, &r));
  // Stored last, so a failed conversion leaves the previous place.
  z.window = r;
}

// The reverse of ZoneClipToDisplayRect, with its steps in opposite order: the window is mapped
// back to the page first, and the zone offsets come off afterwards. The clip keeps its present
// unit.
void CZViewCtrl::DisplayRectToZoneClip(zview::ViewZone& z) {
  DWORD xdpi = 0, ydpi = 0;
  GetImageResolution(image_, &xdpi, &ydpi);
  RECT r = z.window;
  ThrowIfFailed(ZCLDRectToLRect(ActualWidth, ActualHeight, &factors_, kDegrees[Rotation & 3], -XOffset, -YOffset, &r));
  r.left -= ZoneXOffset;
  r.right -= ZoneXOffset;
  r.top -= ZoneYOffset;
  r.bottom -= ZoneYOffset;
  const ZRQUnitRect px{4, r.top, r.left, r.right - r.left, r.bottom - r.top};
  ThrowIfFailed(ZRQMakeUnitClip(&px, xdpi, ydpi, z.clip.unit, &z.clip));
}

// Zones follow the page: without one their places stay as they were.
void CZViewCtrl::UpdateZoneRects() {
  if (image_ == 0) return;
  for (auto& z : zones_) ZoneClipToDisplayRect(*z);
}

// --- The Zone properties ---------------------------------------------------------------

// The active zone for a property read: none gives 20104 at run time and
// nothing (so 0 or "") in design mode.
zview::ViewZone* CZViewCtrl::ZoneForRead() {
  // Only the number 0 is excused in design mode; a number past the end of the list still raises
  // through FindZone.
  if (ZoneActive == 0 && !AmbientUserMode()) return nullptr;
  zview::ViewZone* z = ActiveZone();
  if (z == nullptr) ThrowErrorId(ZGERRINVALIDACTIVEZONE);
  return z;
}

zview::ViewZone& CZViewCtrl::ZoneForWrite() {
  // Unlike a read, a write without an active zone raises in design mode too, so callers can use
  // the reference unchecked.
  zview::ViewZone* z = ActiveZone();
  if (z == nullptr) ThrowErrorId(ZGERRINVALIDACTIVEZONE);
  return *z;
}

// The expression names z, the local pointer of the generated getter, and is evaluated only when
// there is a zone.
#define ZV_ZONE_GETTER(Type, Name, expr)            \
  Type CZViewCtrl::Get##Name() {                    \
    const zview::ViewZone* z = ZoneForRead();       \
    return z == nullptr ? Type{} : static_cast<Type>(expr); \
  }
ZV_ZONE_GETTER(SHORT, ZoneBorderStyle, z->border_style)
ZV_ZONE_GETTER(SHORT, ZoneBorderWidth, z->border_width)
ZV_ZONE_GETTER(LONG, ZoneBorderColor, z->border_colour)
ZV_ZONE_GETTER(SHORT, ZoneFillStyle, z->fill_style)
ZV_ZONE_GETTER(LONG, ZoneFillColor, z->fill_colour)
ZV_ZONE_GETTER(LONG, ZoneFontColor, z->font_colour)
ZV_ZONE_GETTER(BOOL, ZoneVisible, z->visible)
#undef ZV_ZONE_GETTER

void CZViewCtrl::SetZoneBorderStyle(SHORT v) {
  // The zone is looked up first, so with none active that error comes before any complaint about
  // the value.
  zview::ViewZone& z = ZoneForWrite();
  if (v < 0 || v > kLastBorderStyle) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  z.border_style = v;
}
void CZViewCtrl::SetZoneBorderWidth(SHORT v) {
  zview::ViewZone& z = ZoneForWrite();
  if (v < 0 || v > kWidestBorder) ThrowErrorId(ZGERRINVALIDZONEBORDER);
  z.border_width = v;
}
void CZViewCtrl::SetZoneBorderColor(LONG v) { ZoneForWrite().border_colour = static_cast<COLORREF>(v); }
void CZViewCtrl::SetZoneFillStyle(SHORT v) {
  zview::ViewZone& z = ZoneForWrite();
  if (v < 0 || v > kLastFillStyle) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  z.fill_style = v;
}
void CZViewCtrl::SetZoneFillColor(LONG v) { ZoneForWrite().fill_colour = static_cast<COLORREF>(v); }
void CZViewCtrl::SetZoneFontColor(LONG v) { ZoneForWrite().font_colour = static_cast<COLORREF>(v); }
// Any nonzero value, such as Visual Basic's True of -1, is stored as TRUE.
void CZViewCtrl::SetZoneVisible(BOOL v) { ZoneForWrite().visible = v != 0 ? TRUE : FALSE; }

// Top, left, width and height: the stored value divided by the clip's
// divisor; a value is stored as the integer part of value × d + 0.1 / d.
float CZViewCtrl::ZoneDimension(LONG ZRQUnitRect::*field) {
  const zview::ViewZone* z = ZoneForRead();
  if (z == nullptr) return 0.0f;
  // In inches or centimetres a stored 150 reads as 1.5; in pixels it reads as 150.
  return static_cast<float>(static_cast<double>(z->clip.*field) / zview::zone_divisor(*z));
}
void CZViewCtrl::SetZoneDimension(LONG ZRQUnitRect::*field, float value) {
  zview::ViewZone& z = ZoneForWrite();
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // negative values.
  if (!(value >= 0.0f)) ThrowErrorId(ZGERRINVALIDZONEDIMENSIONS);
  const double d = zview::zone_divisor(z);
  // The small addition makes up for float values just under a hundredth: 1.15f times 100 is about
  // 114.999998, which alone would truncate to 114, but with 0.001 added it gives 115.
  const double stored = std::trunc(static_cast<double>(value) * d + 0.1 / d);
  // Checked while still a double, because converting a value too large for LONG is undefined.
  if (stored > 2147483647.0) ThrowErrorId(ZGERRINVALIDZONEDIMENSIONS);
  z.clip.*field = static_cast<LONG>(stored);
}
float CZViewCtrl::GetZoneTop() { return ZoneDimension(&ZRQUnitRect::c1); }
float CZViewCtrl::GetZoneLeft() { return ZoneDimension(&ZRQUnitRect::c2); }
float CZViewCtrl::GetZoneWidth() { return ZoneDimension(&ZRQUnitRect::c3); }
float CZViewCtrl::GetZoneHeight() { return ZoneDimension(&ZRQUnitRect::c4); }
void CZViewCtrl::SetZoneTop(float v) { SetZoneDimension(&ZRQUnitRect::c1, v); }
void CZViewCtrl::SetZoneLeft(float v) { SetZoneDimension(&ZRQUnitRect::c2, v); }
void CZViewCtrl::SetZoneWidth(float v) { SetZoneDimension(&ZRQUnitRect::c3, v); }
void CZViewCtrl::SetZoneHeight(float v) { SetZoneDimension(&ZRQUnitRect::c4, v); }

BOOL CZViewCtrl::GetZoneInWindow() {
  ThrowIfNoShow();
  const zview::ViewZone* z = ZoneForRead();
  if (z == nullptr) return FALSE;
  // Any overlap with the client area counts, so a partly visible zone gives TRUE.
  const RECT client = ClientArea();
  RECT overlap{};
  return ZCLIntersectRect(&overlap, &z->window, &client) ? TRUE : FALSE;
}

SHORT CZViewCtrl::GetZoneUnits() {
  const zview::ViewZone* z = ZoneForRead();
  if (z == nullptr) return 0;
  // Turns the clip's code back into the property value: 1, 2 and 4 give 0, 1 and 2. Another code
  // is an error, such as the 0 left when an INI section lacks ZoneUnits.
  for (SHORT u = 0; u < 3; ++u) {
    if (zview::kUnitCodes[u] == z->clip.unit) return u;
  }
  ThrowIfFailed(-26);
  return 0;
}

void CZViewCtrl::SetZoneUnits(SHORT value) {
  zview::ViewZone& z = ZoneForWrite();
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  // Without an image 100 dpi is assumed, so a hundredth of an inch equals one pixel.
  DWORD xdpi = 100, ydpi = 100;
  if (image_ != 0) GetImageResolution(image_, &xdpi, &ydpi);
  ZRQUnitRect converted{};
  ThrowIfFailed(ZRQMakeUnitClip(&z.clip, xdpi, ydpi, zview::kUnitCodes[value], &converted));
  // The result is built apart, so a failed conversion keeps the old units and numbers together.
  z.clip = converted;
}

BSTR CZViewCtrl::ZoneText(std::string zview::ViewZone::*field) {
  const zview::ViewZone* z = ZoneForRead();
  return StringToBSTR(z == nullptr ? "" : (z->*field).c_str());
}
BSTR CZViewCtrl::GetZoneTag() { return ZoneText(&zview::ViewZone::tag); }
BSTR CZViewCtrl::GetZoneCaptionLeft() { return ZoneText(&zview::ViewZone::caption_left); }
BSTR CZViewCtrl::GetZoneCaptionRight() { return ZoneText(&zview::ViewZone::caption_right); }
BSTR CZViewCtrl::GetZoneIniSectionName() { return ZoneText(&zview::ViewZone::section); }
void CZViewCtrl::SetZoneTag(LPCSTR v) { ZoneForWrite().tag = v; }
void CZViewCtrl::SetZoneCaptionLeft(LPCSTR v) { ZoneForWrite().caption_left = v; }
void CZViewCtrl::SetZoneCaptionRight(LPCSTR v) { ZoneForWrite().caption_right = v; }
void CZViewCtrl::SetZoneIniSectionName(LPCSTR v) { ZoneForWrite().section = v; }

void CZViewCtrl::SetZoneActive(SHORT value) {
  // Called just for its range check: 0 passes and deselects, while a bad number raises before
  // ZoneActive changes.
  FindZone(value);
  ZoneActive = value;
}

SHORT CZViewCtrl::GetZoneCount() {
  ThrowIfNoShow();
  return ZoneCount;
}

// --- ZoneAction --------------------------------------------------------------------

void CZViewCtrl::SetZoneAction(SHORT value) {
  switch (value) {
    case 0:
      break;
    case 1:
      ZoneForWrite();
      DeleteZone(ZoneActive);
      break;
    case 2:
      DeleteAllZones();
      break;
    case 3:
      CreateZone(static_cast<LONG>(zones_.size()) + 1);
      break;
    case 4:
      ReadAllZonesIni();
      break;
    case 5:
      WriteAllZonesIni();
      break;
    case 6:
      ZoomToRect(ZoneForWrite().window, FALSE);
      // The zoom changes the view that window places are computed from, so the places of the whole
      // list are worked out again.
      UpdateZoneRects();
      break;
    case 7:
      ReadZoneIni(ZoneForWrite());
      break;
    case 8:
      WriteZoneIni(ZoneForWrite());
      break;
    case 9: {
      const RECT area = ZoneForWrite().window;
      CopyToClipboard(&area);
      break;
    }
    default:
      ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  }
}

// A reset forgets the zones without their events, so that ZoneCount 0
// matches the list.
void CZViewCtrl::FreeZones() {
  zones_.clear();
  // The active number must go with the list, or the next lookup would raise for a zone past its
  // end.
  ZoneCount = ZoneActive = 0;
}
