// Reading a session setting.

#include <algorithm>

#include "module_routing.h"
#include "scanner/scanner_io.h"
#include "session_access.h"
#include "session_table.h"
#include "session_testing.h"
#include "sources/source_config.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

// A read passes through layers, and the first one that claims the setting decides the status. A
// status reported by the testing hook ends the read before anything else is asked. Then come the
// session's modules, the source configuration for its group, and last the session's table. Only
// settings the table has read successfully reach the special cases for zoom bounds, timeout and
// document count.
constexpr WORD kSourceGroup = 0x100F;

bool zoom_bound(DWORD id, LONG index) {
  return (id == ZVS_wFujitZoomHorz || id == ZVS_wFujitZoomVert) && (index == ZCLSET_IDX_MIN || index == ZCLSET_IDX_MAX);
}

// The scanners that keep a document count: attribute scanners, reserved.
bool counts_documents(const ZVSession& session) {
  return scanner::attribute_scanner(session) && session.board[0].bScanResv;
}

ZERR get_special(ZVSession& session, DWORD id, DWORD size, void* out) {
  if (id == ZVS_wTimeout) {
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    // The longer of the two timeouts wins, but a wTimeout of 0 stays 0: 30 with a wScanTimeout of
    // 45 gives 45, while 0 with 45 gives 0.
    const DWORD timeout = session.wTimeout == 0 ? 0 : std::max(session.wTimeout, session.wScanTimeout);
    *static_cast<DWORD*>(out) = timeout;
    return ZERR_OK;
  }
  // The count itself is what the table has already read into out; only the status depends on the
  // scanner.
  return counts_documents(session) ? ZERR_OK : ZERR_NOT_CAPABLE;
}

// What the session's modules, source configuration or table answer.
ZERR get_answer(ZVSession& session, DWORD id, LONG index, DWORD size, void* out) {
  if (std::optional<ZERR> routed = routing::get(session, id, index, size, out)) return *routed;
  if ((id >> 16) == kSourceGroup) return ZVSourceConfigGet(session.hSourceConfig, id, index, size, out);
  if (ZERR status = table_get(session, id, index, size, out)) return status;
  if (zoom_bound(id, index)) return zoom_range(session, id, index, size, out);
  if (index == 0 && (id == ZVS_wTimeout || id == ZVS_dwDocumentCount)) return get_special(session, id, size, out);
  return ZERR_OK;
}

}  // namespace

ZERR get(ZVSession& session, DWORD id, LONG index, DWORD size, void* out) {
  if (std::optional<ZERR> reported = testing::get_status(session.self, id, index)) return *reported;
  const ZERR status = get_answer(session, id, index, size, out);
  // The hook runs after the answer and only on success, so it works on a filled buffer.
  if (status == ZERR_OK) testing::get_value(session.self, id, index, size, out);
  return status;
}

}  // namespace zrq::session
