// The bounds of the Fujitsu zoom settings, which depend on the scanner and
// its resolution.

#include "scanner_io.h"
#include "session/session_access.h"
#include "session/session_roads.h"
#include "session/session_table.h"
#include "zrq/helpers.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

// Answers what the smallest or largest zoom is, horizontally or vertically. zoom_range checks the
// request, asks the session table whether zoom is possible at all, and then fills these bounds
// from the scanner's attributes or from its model and resolution. Without zoom the bounds keep
// their initial 100, so minimum and maximum are both 100 %.
struct ZoomBounds {
  DWORD horzMin = 100;
  DWORD horzMax = 100;
  DWORD vertMin = 100;
  DWORD vertMax = 100;
};

// Scanners that report their own bounds as attributes.
ZERR bounds_from_scanner(ZVSession& session, ZoomBounds* bounds) {
  // The session's resolution, size and direction are written to the scanner first, so the bounds
  // it then reports are those for these modes. Asking for a range thus changes the scanner's
  // state. The copies keep the calls from writing into the session's modes.
  DWORD dpi = session.srGet.modes.dpi;
  DWORD size = session.srGet.modes.size;
  DWORD direction = session.srGet.modes.direction;
  if (ZERR status = roads::scanner_attribute(session, 5, 1, &dpi)) return status;
  if (ZERR status = roads::scanner_attribute(session, 5, 2, &size)) return status;
  if (ZERR status = roads::scanner_attribute(session, 5, 7, &direction)) return status;
  if (ZERR status = roads::scanner_attribute(session, 10, 154, &bounds->horzMin)) return status;
  if (ZERR status = roads::scanner_attribute(session, 11, 154, &bounds->horzMax)) return status;
  if (ZERR status = roads::scanner_attribute(session, 10, 156, &bounds->vertMin)) return status;
  return roads::scanner_attribute(session, 11, 156, &bounds->vertMax);
}

// Other scanners zoom from 25 % up to their top resolution.
ZERR bounds_from_model(ZVSession& session, ZoomBounds* bounds) {
  WORD model = 0;
  DWORD dpiCode = 0;
  if (ZERR status = ZVGetSetting(session.self, ZVS_srGet_model, &model, sizeof model)) return status;
  if (ZERR status = ZVGetSetting(session.self, ZVS_srGet_modes_dpi, &dpiCode, sizeof dpiCode)) return status;
  // The maximum is the top resolution as a percentage of the current one, rounded down: model 11
  // at 200 dpi gives 400 * 100 / 200 = 200, and a model not named here at 300 dpi gives 800 * 100
  // / 300 = 266.
  const DWORD top = model == 10 ? 1600 : (model == 11 || model == 19 || model == 20) ? 400 : 800;
  const DWORD dpi = static_cast<DWORD>(ZRQAcbDpiToInt(dpiCode));
  bounds->horzMin = bounds->vertMin = 25;
  bounds->horzMax = bounds->vertMax = top * 100 / dpi;
  return ZERR_OK;
}

}  // namespace

ZERR zoom_range(ZVSession& session, DWORD id, LONG index, DWORD size, void* out) {
  const bool horizontal = id == ZVS_wFujitZoomHorz;
  // Only the two zoom settings and the minimum and maximum indices are answered; this comes before
  // any contact with the scanner.
  if ((!horizontal && id != ZVS_wFujitZoomVert) || (index != ZCLSET_IDX_MIN && index != ZCLSET_IDX_MAX)) {
    return ZERR_BAD_PARAM;
  }
  ZoomBounds bounds;
  DWORD capable = 0;
  if (ZERR status = table_get(session, ZVS_bFujitZoomEnable, ZCLSET_IDX_CAP, sizeof capable, &capable)) return status;
  if (capable != 0) {
    ZERR status = scanner::attribute_scanner(session) ? bounds_from_scanner(session, &bounds) : bounds_from_model(session, &bounds);
    if (status != ZERR_OK) return status;
  }
  const DWORD value = horizontal ? (index == ZCLSET_IDX_MIN ? bounds.horzMin : bounds.horzMax)
                                 : (index == ZCLSET_IDX_MIN ? bounds.vertMin : bounds.vertMax);
  const WORD word = static_cast<WORD>(value);
  return ZCLSETCopy(ZCLSET_WORD, size, 0, out, ZCLSET_WORD, sizeof word, 0, &word);
}

}  // namespace zrq::session
