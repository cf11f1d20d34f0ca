// Zones in INI files: one section per zone, marked by the key
// "ZViewZoneInfo", with the fifteen keys of a zone in a fixed order.

#include <cstring>

#include "view_ctrl.h"

namespace {

constexpr const char* kMarker = "ZViewZoneInfo";
// The exchange that lists a file's section names reads no keys, so any
// section name serves to open it.
constexpr const char* kListingSection = "ZViewZones";

// The keys after the marker; reading, a missing key gives 0 or "".
void exchange_zone(CZivraPropExchange& px, zview::ViewZone& z) {
  px.PX_Short("ZoneBorderStyle", z.border_style, 0);
  px.PX_Short("ZoneBorderWidth", z.border_width, 0);
  LONG colour = static_cast<LONG>(z.border_colour);
  px.PX_Long("ZoneBorderColor", colour, 0);
  z.border_colour = static_cast<COLORREF>(colour);
  px.PX_Short("ZoneFillStyle", z.fill_style, 0);
  colour = static_cast<LONG>(z.fill_colour);
  px.PX_Long("ZoneFillColor", colour, 0);
  z.fill_colour = static_cast<COLORREF>(colour);
  colour = static_cast<LONG>(z.font_colour);
  px.PX_Long("ZoneFontColor", colour, 0);
  z.font_colour = static_cast<COLORREF>(colour);
  px.PX_Long("ZoneHeight", z.clip.c4, 0);
  px.PX_Long("ZoneWidth", z.clip.c3, 0);
  px.PX_Long("ZoneTop", z.clip.c1, 0);
  px.PX_Long("ZoneLeft", z.clip.c2, 0);
  px.PX_Long("ZoneUnits", z.clip.unit, 0);
  px.PX_Bool("ZoneVisible", z.visible, 0);
  px.PX_String("ZoneTag", z.tag, "");
  px.PX_String("ZoneCaptionLeft", z.caption_left, "");
  px.PX_String("ZoneCaptionRight", z.caption_right, "");
}

// The marker of a section (empty when it has none).
std::string read_marker(CZivraPropExchange& px) {
  std::string marker;
  px.PX_String(kMarker, marker, "");
  return marker;
}

}  // namespace

void CZViewCtrl::WriteZoneIni(zview::ViewZone& z) {
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, ZoneIniFileName.c_str(), z.section.c_str());
  std::string marker = kMarker;
  px.PX_String(kMarker, marker, "");
  exchange_zone(px, z);
}

void CZViewCtrl::ReadZoneIni(zview::ViewZone& z) {
  CZivraPropExchange px(CZivraPropExchange::kReadIni, ZoneIniFileName.c_str(), z.section.c_str());
  if (read_marker(px) != kMarker) ThrowErrorId(ZGERRINVALIDZONEINISECTION);
  px.SetTag(0);
  exchange_zone(px, z);
  ThrowErrorId(px.GetTag());
}

void CZViewCtrl::WriteAllZonesIni() {
  for (auto& z : zones_) WriteZoneIni(*z);
}

// Appends the zones of every marked section in file order; the last one
// read is active.
void CZViewCtrl::ReadAllZonesIni() {
  CZivraPropExchange names(CZivraPropExchange::kReadIni, ZoneIniFileName.c_str(), kListingSection);
  const std::string list = names.GetSectionNames();
  for (const char* section = list.c_str(); *section != '\0'; section += std::strlen(section) + 1) {
    CZivraPropExchange px(CZivraPropExchange::kReadIni, ZoneIniFileName.c_str(), section);
    const std::string marker = read_marker(px);
    if (marker == kMarker) {
      CreateZone(static_cast<LONG>(zones_.size()) + 1);
      zview::ViewZone& z = *zones_.back();
      z.section = section;
      ReadZoneIni(z);
    }
    ThrowErrorId(px.GetTag());
  }
}
