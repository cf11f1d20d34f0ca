// filtermod.zpm: the image filter module's one entry.

#include <cstring>

#include "instance.h"

namespace flt {
namespace {

// The frame knows its live instances without touching memory: a message it
// has no use for answers -16 exactly when `instance` is not one of them.
constexpr DWORD kNoMessage = 0;

FltInstance* validate_instance(void* instance) {
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  if (!ZCLIsValidDataPtr(instance, kInstanceSize, ZCL_PTR_WRITE)) return nullptr;
  auto* self = static_cast<FltInstance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

ZERR create(void* instance, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(instance, kInstanceSize, ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<FltInstance*>(instance);
  std::memcpy(self.tag, kTag, sizeof kTag);
  if (ZERR status = build_settings(self)) return status;
  if (ZERR status = set_defaults(self)) return status;
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  return ZERR_OK;
}

ZERR destroy(FltInstance& self) {
  std::memset(self.tag, 0, sizeof self.tag);
  const ZERR status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  return status;
}

ZERR set(FltInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  id = mapped_id(id);
  if (ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size)) return status;
  // A store handed to the frame gets the module's defaults; a set to 0
  // takes the store away and writes nothing.
  if (id != ZPM_SET_ATTRIBUTE_STORE || value == 0) return ZERR_OK;
  const ZERR status = store_defaults(static_cast<ZASStore>(value));
  return status < 0 ? status : ZERR_OK;
}

ZERR command(FltInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return process_page(self);
    case ZPM_CMD_DEFAULTS:
      return set_defaults(self);
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

}  // namespace
}  // namespace flt

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  using namespace flt;
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = kInstanceSize;
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return create(instance, value);
  FltInstance* self = validate_instance(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);
    case ZPM_MSG_DIALOG:
      return show_dialog(*self, ZPM_ProcessProc, static_cast<HWND>(value));
    case ZPM_MSG_GET:
      return ZPM_DefProcessProc(instance, message, mapped_id(id), index, value, size);
    case ZPM_MSG_SET:
      return set(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return command(*self, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
