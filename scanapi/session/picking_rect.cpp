// The picking rectangles: one 20-byte record on the session side, four
// Funit settings of the clipping module on the module side.

#include <array>
#include <cmath>
#include <cstring>

#include "module_routing.h"
#include "zcl/units.h"
#include "zrq/settings.h"

namespace zrq::routing {
namespace {

constexpr std::array<DWORD, 4> kClipSettings{0x1011000B, 0x1011000C, 0x1011000D, 0x1011000E};
constexpr LONG kPixels = 4;

// Coordinates are exchanged in hundredths of their unit, pixels as they are.
double factor(LONG unit) { return unit == kPixels ? 1.0 : 100.0; }

}  // namespace

std::optional<ZERR> get_picking_rect(ZVSession& session, LONG side, DWORD size, void* buffer) {
  if (buffer == nullptr) return ZERR_BAD_PARAM;
  std::array<Funit, 4> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    std::optional<ZERR> status = send_get(session, kClipSettings[i], side, sizeof(Funit), &values[i]);
    if (!status) {
      if (i == 0) return std::nullopt;  // no clipping module: the session's own record answers
      return ZERR_GENERAL;
    }
    if (*status != ZERR_OK) return status;
  }
  if (size < sizeof(ZVPickRect)) return ZERR_PARAM_SIZE;
  LONG record[5] = {};
  for (size_t i = 0; i < values.size(); ++i) {
    WORD unit = 0;
    double measure = 0;
    if (ZERR status = ZCLFunitCrack(values[i], &unit, &measure)) return status;
    if (i == 0) record[0] = unit;
    record[i + 1] = static_cast<LONG>(std::trunc(measure * factor(record[0])));
  }
  std::memcpy(buffer, record, sizeof record);
  return ZERR_OK;
}

std::optional<ZERR> set_picking_rect(ZVSession& session, LONG side, DWORD size, DWORD_PTR value) {
  if (value == 0) return ZERR_BAD_PARAM;
  if (size < sizeof(ZVPickRect)) return ZERR_PARAM_SIZE;
  ZVPickRect rect;
  std::memcpy(&rect, reinterpret_cast<const void*>(value), sizeof rect);
  const LONG coordinates[4] = {rect.c1, rect.c2, rect.c3, rect.c4};
  for (size_t i = 0; i < kClipSettings.size(); ++i) {
    Funit packed = 0;
    if (ZERR status = ZCLFunitCreate(rect.unit, coordinates[i] / factor(rect.unit), &packed)) return status;
    std::optional<ZERR> status = send_set(session, kClipSettings[i], side, sizeof packed, packed);
    if (!status) {
      if (i == 0) return std::nullopt;
      return ZERR_GENERAL;
    }
    if (*status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

}  // namespace zrq::routing
