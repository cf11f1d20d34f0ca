// deskewmod.zpm: the deskew process module's one entry.

#include <cstring>

#include "instance.h"

namespace skw {
namespace {

// The frame knows its live instances without touching memory: a message it
// has no use for answers -16 exactly when `instance` is not one of them.
constexpr DWORD kNoMessage = 0;

ZERR create(void* instance, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(instance, sizeof(SkwInstance), ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<SkwInstance*>(instance);
  std::memcpy(self.tag, kTag, sizeof kTag);
  if (ZERR status = build_settings(self)) return status;
  if (ZERR status = set_defaults(self)) return status;
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  return ZERR_OK;
}

ZERR destroy(SkwInstance& self) {
  std::memset(self.tag, 0, sizeof self.tag);
  const ZERR status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  return status;
}

ZERR command(SkwInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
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

SkwInstance* validate_instance(void* instance) {
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  auto* self = static_cast<SkwInstance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

}  // namespace skw

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  using namespace skw;
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = sizeof(SkwInstance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return create(instance, value);
  SkwInstance* self = validate_instance(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);
    case ZPM_MSG_COMMAND:
      return command(*self, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
