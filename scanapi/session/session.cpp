// Opening and closing a scanning session, and the handle check.

#include "session.h"

#include <cstring>

#include "brx_module.h"
#include "session_modules.h"
#include "session_roads.h"
#include "session_table.h"
#include "session_testing.h"
#include "tilda310.h"
#include "sources/source_config.h"
#include "zcl/memory.h"
#include "zcl/exception.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"

ZVSession* ZVSessionResolve(HANDLE session) {
  auto* record = zwin::resolve<ZVSession>(session, ZWIN_KIND_ZVSESSION);
  // The handle table checks the kind, then the tag is compared; it is four characters with no
  // terminator, hence memcmp and not a string compare.
  if (record == nullptr || std::memcmp(record->tag, kZvSessionTag, sizeof record->tag) != 0) return nullptr;
  return record;
}

namespace {

constexpr const char* kMainIni = "Zivra200.ini";
// The record starts zero-filled and 0 would read as an index into the source list, so having no
// source needs a value of its own.
constexpr LONG kNoActiveSource = -999;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// Only the record of each slot is allocated here; its other buffers stay null. After a failure,
// slots already filled are left for ZVClose to free.
ZERR allocate_page_slots(ZVSession& session) {
  for (ZVPageSlot& slot : session.pages) {
    ZERR status = ZERR_OK;
    slot.record = static_cast<BYTE*>(ZCLAlloc(kPageRecordSize, ZCL_ALLOC_ZEROINIT, &status));
    // A null block counts as a failure even if the allocator left the status at ZERR_OK; otherwise
    // the open would go on without a record.
    if (slot.record == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  }
  return ZERR_OK;
}

// Takes the pointer by reference so that it is null afterwards and a second call does nothing.
void free_block(BYTE*& block) {
  if (block != nullptr) ZCLFree(block);
  block = nullptr;
}

void drop_token(HANDLE& token) {
  if (token != 0) zwin_handle_unregister(token, ZWIN_KIND_POINTER);
  token = 0;
}

void free_page_slots(ZVSession& session) {
  for (ZVPageSlot& slot : session.pages) {
    // Tokens go before the buffers they name, so that none can lead to freed memory.
    drop_token(slot.listToken);
    drop_token(slot.extraToken);
    free_block(slot.record);
    free_block(slot.imageBuffer);
    free_block(slot.list);
    free_block(slot.extra);
    slot.imageBufferSize = 0;
    slot.listCapacity = 0;
    slot.listCount = 0;
  }
}

// The configuration object and the [Defaults] texts the session keeps.
ZERR open_configuration(HANDLE token, ZVSession& session) {
  if (ZERR status = ZVSourceConfigCreate(&session.hSourceConfig)) return status;
  // 13 is the 12 characters of the file name plus its terminator.
  if (ZERR status = ZVSetSetting(session.hSourceConfig, ZRQ_SET_szDATABASEFILE, ptr(kMainIni), 13)) return status;
  std::memset(session.szFont, 0, sizeof session.szFont);
  // One byte less than the array is offered, so the zeroed last byte still ends the text. szDir
  // gets the same from the zero-filled allocation.
  if (ZERR status = ZVGetSetting(token, ZRQ_SET_szDEFAULTFONT, session.szFont, sizeof session.szFont - 1)) {
    return status;
  }
  return ZVGetSetting(token, ZRQ_SET_szDEFAULTDRIVERDIR, session.szDir, sizeof session.szDir - 1);
}

// Selects [Defaults] DefaultSource32 when it names a source. A source that
// cannot be found is no error; one that is found but cannot be selected is.
ZERR select_default_source(HANDLE token) {
  WORD index = 0;
  // If the default index cannot be read, the session simply opens without a source, so this status
  // is dropped.
  if (ZVGetSetting(token, ZRQ_SET_wSOURCEDEFAULT, &index, sizeof index) != ZERR_OK) return ZERR_OK;
  char name[80] = {};
  ZERR status = ZRQ_Get(token, ZRQ_SET_szSOURCEDESC, index, sizeof name, name);
  // Tested ahead of the general check, which would otherwise make ZVOpen fail over a default
  // source that is not in the list.
  if (status == -203) return ZERR_OK;
  if (status != ZERR_OK) return status;
  return ZVSetSetting(token, ZVS_szActiveSource, ptr(name), sizeof name);
}

ZERR build_session(HANDLE token, ZVSession& session) {
  // The order matters: self and the settings table come first, because the configuration and
  // source steps then get and set settings through the token.
  session.self = token;
  session.activeSourceIndex = kNoActiveSource;
  if (ZERR status = allocate_page_slots(session)) return status;
  if (ZERR status = zrq::session::table_open(session)) return status;
  if (ZERR status = open_configuration(token, session)) return status;
  if (ZERR status = select_default_source(token)) return status;
  return zrq::roads::tasks_init(session);
}

}  // namespace

ZRQAPI ZERR WINAPI ZVOpen(HANDLE* out) {
  if (out == nullptr) return ZERR_BAD_HANDLE;
  *out = 0;
  ZERR status = ZERR_OK;
  auto* session = static_cast<ZVSession*>(ZCLAlloc(sizeof(ZVSession), ZCL_ALLOC_ZEROINIT, &status));
  if (session == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  // The tag has to be in place before the token is used: ZVSessionResolve rejects a record without
  // it, and then ZVClose could not release a half-built session.
  std::memcpy(session->tag, kZvSessionTag, sizeof session->tag);
  const HANDLE token = zwin_handle_register(ZWIN_KIND_ZVSESSION, session);
  if (token == 0) {
    // Without a token ZVClose cannot find the record, so it is freed directly.
    ZCLFree(session);
    return ZERR_NO_MEMORY;
  }
  status = build_session(token, *session);
  if (status != ZERR_OK) {
    // Releases whatever build_session had finished. The status of the close is ignored, so the
    // caller learns why the open failed.
    ZVClose(token);
    return status;
  }
  *out = token;
  return ZERR_OK;
}

ZRQAPI ZERR WINAPI ZVClose(HANDLE token) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  // Most steps below are guarded by a field that is zero until its part is opened, which lets
  // ZVClose also take down a session that ZVOpen built only in part.
  if (session->bBoardOpen) zrq::roads::board_close(*session);
  zrq::brx::destroy(token);  // one whose destroy failed at the board's close
  if (session->pendingStoreRecord != nullptr) zrq::roads::release_pending_store_record(*session);
  if (session->hStorage != 0) zrq::roads::storage_close(*session);
  if (session->hTilda != 0) {
    TILDestroyTilda(session->hTilda);
    session->hTilda = 0;
  }
  zrq::modules::destroy_scheduler(*session);
  free_page_slots(*session);
  if (session->hSourceConfig != 0) {
    ZVSourceConfigDestroy(session->hSourceConfig);
    session->hSourceConfig = 0;
  }
  if (session->bTableOpen) zrq::session::table_close(*session);
  zrq::session::testing::forget(token);
  // The token stays registered until here because steps above still take it, and it goes before
  // the record is freed so that no later lookup reaches freed memory.
  zwin_handle_unregister(token, ZWIN_KIND_ZVSESSION);
  ZCLFree(session);
  return ZERR_OK;
}

ZRQAPI ZERR WINAPI ZVBoardValidateHandle(HANDLE session) {
  // Tells only whether the token names a live session; whether a board is open plays no part.
  return ZVSessionResolve(session) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
}
