// Life of the image-source configuration objects and of the settings table
// they share.

#include "source_config.h"

#include <cstring>

#include "services/shared_table.h"
#include "source_settings_table.h"
#include "win/handles.h"
#include "zcl/memory.h"
#include "zcl/settings.h"

namespace {

// Creates, resolves and destroys configuration records, each holding one use of a settings table
// common to them all. Creation goes from allocation and tag to a table use, the defaults and last
// the handle, and a failure undoes the steps already taken. Destruction gives the table use back
// before it drops the handle and the memory.
zrq::SharedTable& shared() {
  static zrq::SharedTable instance;
  return instance;
}

}  // namespace

HANDLE ZVSourceConfigTable() { return shared().current(); }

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
  if ((status = shared().acquire(zrq::sources::build_table, &table)) != ZERR_OK) {
    ZCLFree(record);
    return status;
  }
  status = ZCLSETTableInitialize(table, record);
  HANDLE token = status == ZERR_OK ? zwin_handle_register(ZWIN_KIND_ZVSOURCECONFIG, record) : 0;
  // Reached both when the defaults fail and when no handle is left; a status that is still ZERR_OK
  // tells the second case, reported as ZERR_NO_MEMORY.
  if (token == 0) {
    shared().release(record);
    ZCLFree(record);
    return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  }
  *object = token;
  return ZERR_OK;
}

ZERR ZVSourceConfigDestroy(HANDLE object) {
  ZVSourceConfig* record = ZVSourceConfigResolve(object);
  if (record == nullptr) return ZERR_BAD_HANDLE;
  // Comes first because a failure must leave the handle and record whole for the caller.
  if (ZERR status = shared().release(record)) return status;
  zwin_handle_unregister(object, ZWIN_KIND_ZVSOURCECONFIG);
  ZCLFree(record);
  return ZERR_OK;
}
