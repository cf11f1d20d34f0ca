// The default message handler: the module's own settings table first and
// the frame's second, defaults, and INI load and save of the module's own
// settings.

#include "frame/header.h"
#include "zpm_setting_rows.h"

namespace {

using zpm::FrameHeader;
using zpm::kGroupExclude;
using zpm::kGroupInclude;

// Serves a get or set from the module's table, or from the frame's when the
// module's table does not know the id (or there is none).
template <class Access>
ZERR private_then_frame(FrameHeader* header, void* instance, Access access) {
  if (header->privateTable != 0) {
    ZERR status = access(header->privateTable, instance);
    if (status != ZERR_BAD_ID) return status;
  }
  return access(header->frameTable, header);
}

ZERR get_setting(FrameHeader* header, void* instance, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  ZERR status = private_then_frame(header, instance, [&](ZCLSETTable table, const void* object) {
    return ZCLSETGet(table, object, id, index, size, kGroupInclude, kGroupExclude, reinterpret_cast<void*>(value),
                     nullptr);
  });
  // The caller gets a reference of its own to the store it now holds.
  if (status == ZERR_OK && id == ZPM_SET_ATTRIBUTE_STORE && index == 0 && header->hAttributeStore != 0) {
    ZAS_AddRef(header->hAttributeStore);
  }
  return status;
}

ZERR set_setting(FrameHeader* header, void* instance, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  const ZASStore previous = header->hAttributeStore;
  ZERR status = private_then_frame(header, instance, [&](ZCLSETTable table, void* object) {
    return ZCLSETSet(table, object, id, index, size, kGroupInclude, kGroupExclude, value, nullptr);
  });
  // The caller's reference passes to the instance, which gives up the one it
  // held; a set that failed changes nothing.
  if (status == ZERR_OK && id == ZPM_SET_ATTRIBUTE_STORE && index == 0 && previous != 0) ZAS_Release(previous);
  return status;
}

ZERR save_or_load(FrameHeader* header, void* instance, bool save) {
  if (header->privateTable == 0) return ZERR_UNSUPPORTED;
  // Asked through the module, which may answer them itself.
  char file[ZPM_INI_FILE_SIZE] = "";
  char section[ZPM_INI_SECTION_SIZE] = "";
  ZERR status = ZPM_CallProcessProc(header->self, ZPM_MSG_GET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(file),
                                    sizeof file);
  if (status != ZERR_OK) return status;
  status = ZPM_CallProcessProc(header->self, ZPM_MSG_GET, ZPM_SET_INI_SECTION, 0,
                               reinterpret_cast<DWORD_PTR>(section), sizeof section);
  if (status != ZERR_OK) return status;
  // Group mask 0: entries of a group other than 0 are neither saved nor loaded.
  constexpr DWORD kGroupZeroOnly = 0;
  return save ? ZCLSETTableIniWrite(header->privateTable, instance, file, section, kGroupZeroOnly, kGroupZeroOnly)
              : ZCLSETTableIniRead(header->privateTable, instance, file, section, kGroupZeroOnly, kGroupZeroOnly);
}

ZERR command(FrameHeader* header, void* instance, DWORD number) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return ZERR_UNSUPPORTED;
    case ZPM_CMD_DEFAULTS:
      return header->privateTable != 0 ? ZCLSETTableInitialize(header->privateTable, instance) : ZERR_OK;
    case ZPM_CMD_SAVE:
      return save_or_load(header, instance, true);
    case ZPM_CMD_LOAD:
      return save_or_load(header, instance, false);
    default:
      return ZERR_OK;
  }
}

ZERR destroy(FrameHeader* header) {
  if (header->privateTable == 0) return ZERR_OK;
  if (header->hAttributeStore != 0) {
    ZAS_Release(header->hAttributeStore);
    header->hAttributeStore = 0;
  }
  ZERR status = ZCLSETTableDestroy(header->privateTable);
  header->privateTable = 0;
  return status;
}

}  // namespace

ZERR WINAPI ZPM_DefProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // The frame reports no private size and builds no table: a module answers
  // these itself.
  if (message == ZPM_MSG_PRIVATE_SIZE || message == ZPM_MSG_CREATE) return ZERR_OK;
  FrameHeader* header = zpm::header_of(instance);
  if (header == nullptr || zpm::resolve(header->self) != header) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(header);
    case ZPM_MSG_DIALOG:
    case ZPM_MSG_RESERVED_D:
    case ZPM_MSG_RESERVED_E:
      return ZERR_UNSUPPORTED;
    case ZPM_MSG_GET:
      return get_setting(header, instance, id, index, value, size);
    case ZPM_MSG_SET:
      return set_setting(header, instance, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return command(header, instance, id);
    default:
      return ZERR_OK;
  }
}
