// Life of a storage session: open, close and the check every entry makes,
// and the settings table that all sessions of the process share.

#include "session.h"

#include <cstring>
#include <mutex>

#include "filters.h"
#include "imglib.h"
#include "settings_table.h"
#include "win/handles.h"
#include "zcl/exception.h"
#include "zcl/memory.h"
#include "zcl/settings.h"

namespace zstg {
namespace {

// Built by the first session, destroyed with the last. Sessions are opened
// and closed one at a time; the lock keeps the count whole if a host does not.
struct SharedTable {
  std::mutex mutex;
  HANDLE table = 0;
  int users = 0;
};

SharedTable& shared() {
  static SharedTable instance;
  return instance;
}

ZERR count_session(Session& s) {
  SharedTable& t = shared();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.users == 0) {
    if (ZERR status = build_settings_table(&t.table)) return status;
  }
  ++t.users;
  s.counted = TRUE;
  return ZERR_OK;
}

// Gives the session's use back; the last one destroys the table. A failed
// destruction keeps the use.
ZERR uncount_session(Session& s) {
  if (!s.counted) return ZERR_OK;
  SharedTable& t = shared();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.users <= 1) {
    ZCLSETTableCleanup(t.table, &s);
    if (ZERR status = ZCLSETTableDestroy(t.table)) return status;
    t.table = 0;
    t.users = 0;
  } else {
    --t.users;
  }
  s.counted = FALSE;
  return ZERR_OK;
}

// The codes the image library's compressor can write (its dwCmpFmt
// capability), from a compressor made for the question.
ZERR read_compressor_codes(Session& s) {
  HIPLCOMP comp = 0;
  if (ZERR status = IPLCompOpen(&comp)) return status;
  const ZERR status = IPLCompGet(comp, IPLC_dwCmpFmt, -1, &s.compressor_codes, sizeof s.compressor_codes);
  IPLCompClose(comp);
  return status;
}

ZERR open_image_library(Session& s) {
  if (ZERR status = IPLOpen(&s.ipl_count, nullptr)) return status;
  if (ZERR status = IPLSettingsOpen(&s.settings)) return status;
  return read_compressor_codes(s);
}

ZERR start(Session& s) {
  const ZERR counted = zcl::guarded("zvrstg", 165, [&] { return count_session(s); });
  if (counted != ZERR_OK) return counted;
  if (ZERR status = ZCLSETTableInitialize(settings_table(), &s)) return status;
  return open_image_library(s);
}

// Releases what the session holds, in order; the first failure stops and is
// returned with the session still whole enough to be closed again.
ZERR release(Session& s) {
  unload_filters(s);
  if (s.settings != 0) {
    if (ZERR status = IPLSettingsClose(s.settings)) return status;
    s.settings = 0;
  }
  if (s.ipl_count > 0) {
    if (ZERR status = IPLClose(nullptr, nullptr)) return status;
    s.ipl_count = 0;
  }
  return uncount_session(s);
}

}  // namespace

Session* resolve(ZVStorageHandle handle) {
  auto* s = zwin::resolve<Session>(handle, ZWIN_KIND_ZVSTORAGE);
  if (s == nullptr || std::memcmp(s->tag, kTag, sizeof kTag) != 0) return nullptr;
  return s;
}

HANDLE settings_table() {
  SharedTable& t = shared();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.table;
}

}  // namespace zstg

using zstg::Session;

STGAPI ZERR WINAPI STG_Open(ZVStorageHandle* session) {
  if (session == nullptr) return ZERR_BAD_HANDLE;
  *session = 0;
  ZERR status = ZERR_OK;
  auto* s = static_cast<Session*>(ZCLAlloc(sizeof(Session), ZCL_ALLOC_ZEROINIT, &status));
  if (s == nullptr) return status;
  std::memcpy(s->tag, zstg::kTag, sizeof s->tag);
  const HANDLE token = zwin_handle_register(ZWIN_KIND_ZVSTORAGE, s);
  if (token == 0) {
    ZCLFree(s);
    return ZERR_NO_MEMORY;
  }
  status = zstg::start(*s);
  if (status != ZERR_OK) {
    STG_Close(token);
    return status;
  }
  *session = token;
  return ZERR_OK;
}

STGAPI ZERR WINAPI STG_Close(ZVStorageHandle session) {
  Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = zstg::release(*s)) return status;
  zwin_handle_unregister(session, ZWIN_KIND_ZVSTORAGE);
  std::memset(s->tag, 0, sizeof s->tag);
  return ZCLFree(s);
}

STGAPI ZERR WINAPI STG_ValidateHandle(ZVStorageHandle session) {
  return zstg::resolve(session) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
}
