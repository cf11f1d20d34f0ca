// A storage session pointed at the main INI file's filter lists, and the
// close of a document opened as an image.

#include "zrq/storage.h"

namespace {

DWORD_PTR ptr(const char* text) { return reinterpret_cast<DWORD_PTR>(text); }

ZERR point_at_main_ini(ZVStorageHandle s) {
  if (ZERR status = STG_SetSetting(s, STG_SET_szIniFilename, 0, 13, ptr("Zivra200.ini"))) return status;
  if (ZERR status = STG_SetSetting(s, STG_SET_szStgSection, 0, 128, ptr("WIN32 Storage Filters"))) return status;
  if (ZERR status = STG_SetSetting(s, STG_SET_szDocSection, 0, 128, ptr("WIN32 Document Filters"))) return status;
  return STG_Refresh(s);
}

}  // namespace

ZRQAPI ZERR WINAPI ZVStorageOpen(ZVStorageHandle* session) {
  if (ZERR status = STG_Open(session)) return status;
  // A session without its filters would fail every later store: it is closed
  // here rather than handed out.
  if (ZERR status = point_at_main_ini(*session)) {
    STG_Close(*session);
    *session = 0;
    return status;
  }
  return ZERR_OK;
}

ZRQAPI ZERR WINAPI ZVCloseDoc(ZVStorageHandle session, DocDesc* document, ImageDesc* image) {
  ZERR status = STG_DocAsImageClose(session, document != nullptr ? *document : 0, image != nullptr ? *image : 0);
  if (status != ZERR_OK) return status;
  if (document != nullptr) *document = 0;
  if (image != nullptr) *image = 0;
  return ZERR_OK;
}
