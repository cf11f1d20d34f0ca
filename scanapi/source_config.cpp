// Life of the image-source configuration objects and of the settings table
// they share.

#include "source_config.h"

#include <cstring>
#include <mutex>

#include "source_settings_table.h"
#include "win/handles.h"
#include "zcl/memory.h"
#include "zcl/settings.h"

namespace {

// The table is built by the first object and destroyed with the last. Sessions
// may be opened on several threads, so the count is guarded.
struct SharedTable {
  std::mutex mutex;
  HANDLE table = 0;
  int users = 0;
};

SharedTable& shared() {
  static SharedTable instance;
  return instance;
}

ZERR acquire_table(HANDLE* table) {
  SharedTable& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.users == 0) {
    if (ZERR status = zrq::sources::build_table(&s.table)) return status;
  }
  ++s.users;
  *table = s.table;
  return ZERR_OK;
}

// Gives one use back; with the last, the object's list blocks and the table
// go. A failed destruction keeps the use, and the caller keeps the object.
ZERR release_table(ZVSourceConfig* record) {
  SharedTable& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.users == 1) {
    ZCLSETTableCleanup(s.table, record);
    if (ZERR status = ZCLSETTableDestroy(s.table)) return status;
    s.table = 0;
  }
  --s.users;
  return ZERR_OK;
}

}  // namespace

HANDLE ZVSourceConfigTable() {
  SharedTable& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.table;
}

ZVSourceConfig* ZVSourceConfigResolve(HANDLE object) {
  auto* record = zwin::resolve<ZVSourceConfig>(object, ZWIN_KIND_ZVSOURCECONFIG);
  if (record == nullptr || std::memcmp(record->tag, kZvSourceConfigTag, sizeof record->tag) != 0) return nullptr;
  return record;
}

ZERR ZVSourceConfigCreate(HANDLE* object) {
  if (object == nullptr) return ZERR_NULL;
  ZERR status = ZERR_OK;
  auto* record = static_cast<ZVSourceConfig*>(ZCLAlloc(sizeof(ZVSourceConfig), ZCL_ALLOC_ZEROINIT, &status));
  if (record == nullptr) return status;
  std::memcpy(record->tag, kZvSourceConfigTag, sizeof record->tag);

  HANDLE table = 0;
  if ((status = acquire_table(&table)) != ZERR_OK) {
    ZCLFree(record);
    return status;
  }
  status = ZCLSETTableInitialize(table, record);
  HANDLE token = status == ZERR_OK ? zwin_handle_register(ZWIN_KIND_ZVSOURCECONFIG, record) : 0;
  if (token == 0) {
    release_table(record);
    ZCLFree(record);
    return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  }
  *object = token;
  return ZERR_OK;
}

ZERR ZVSourceConfigDestroy(HANDLE object) {
  ZVSourceConfig* record = ZVSourceConfigResolve(object);
  if (record == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = release_table(record)) return status;
  zwin_handle_unregister(object, ZWIN_KIND_ZVSOURCECONFIG);
  ZCLFree(record);
  return ZERR_OK;
}
