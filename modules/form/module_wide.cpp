// The module-wide storage session, instance count and spin class use.

#include "module_wide.h"

#include "zd/gauge_spin.h"

namespace frm {
namespace {

// Both stay 0 until the first attach has fully succeeded and return to 0 on the last detach, so
// FrmSession() gives an open session only while the count is above 0.
ZVStorageHandle g_session = 0;
DWORD g_instances = 0;

// The session's setting texts; each is handed over with the size the
// session's table gives it.
constexpr char kIniFile[13] = "Zivra200.ini";
constexpr char kStorageSection[128] = "WIN32 Storage Filters";
constexpr char kDocumentSection[128] = "WIN32 Document Filters";

ZERR set_text(ZVStorageHandle session, DWORD id, const char* text, DWORD size) {
  return STG_SetSetting(session, id, 0, size, reinterpret_cast<DWORD_PTR>(text));
}

// The handle reaches `out` only after the three texts and the refresh succeed. On a failure the
// session is closed here and `out` keeps its value, so the caller has nothing to release.
ZERR open_session(ZVStorageHandle& out) {
  ZVStorageHandle session = 0;
  if (ZERR status = STG_Open(&session)) return status;
  ZERR status = set_text(session, STG_SET_szIniFilename, kIniFile, sizeof kIniFile);
  if (status == ZERR_OK) status = set_text(session, STG_SET_szStgSection, kStorageSection, sizeof kStorageSection);
  if (status == ZERR_OK) status = set_text(session, STG_SET_szDocSection, kDocumentSection, sizeof kDocumentSection);
  if (status == ZERR_OK) status = STG_Refresh(session);
  if (status != ZERR_OK) {
    STG_Close(session);
    return status;
  }
  out = session;
  return ZERR_OK;
}

}  // namespace

ZERR FrmAttachModule(HINSTANCE library) {
  if (g_instances > 0) {
    ++g_instances;
    return ZERR_OK;
  }
  ZVStorageHandle session = 0;
  if (ZERR status = open_session(session)) return status;
  // The globals are written only after this step, so undoing a failure takes no more than closing
  // the local session.
  if (ZERR status = ZDSpinClassAddRef(nullptr, library)) {
    STG_Close(session);
    return status;
  }
  g_session = session;
  g_instances = 1;
  return ZERR_OK;
}

ZERR FrmDetachModule() {
  if (g_instances == 0) return ZERR_OK;
  if (--g_instances > 0) return ZERR_OK;
  // The count is already 0 here, so the handle is cleared and the class released even when closing
  // fails.
  const ZERR status = STG_Close(g_session);
  g_session = 0;
  ZDSpinClassRelease(0);
  return status;
}

ZVStorageHandle FrmSession() { return g_session; }
DWORD FrmInstanceCount() { return g_instances; }

}  // namespace frm
