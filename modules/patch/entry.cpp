// patchmod.zpm: the patch code module's one entry.

#include <cstring>

#include "instance.h"

namespace pat {
namespace {

// The frame knows its live instances without touching memory: a message it
// has no use for answers -16 exactly when `instance` is not one of them.
constexpr DWORD kNoMessage = 0;

PatInstance* validate_instance(void* instance) {
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  if (!ZCLIsValidDataPtr(instance, kInstanceSize, ZCL_PTR_WRITE)) return nullptr;
  auto* self = static_cast<PatInstance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

ZERR create(void* instance, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(instance, kInstanceSize, ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<PatInstance*>(instance);
  std::memcpy(self.tag, kTag, sizeof kTag);
  if (ZERR status = build_settings(self)) return status;
  if (ZERR status = set_defaults(self)) return status;
  self.codeImposed = 0;
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  return ZERR_OK;
}

ZERR destroy(PatInstance& self) {
  std::memset(self.tag, 0, sizeof self.tag);
  const ZERR status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  return status;
}

// A written uPatchCodeAppend stands for the next page's code.
ZERR set(PatInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size)) return status;
  if (id == kCodeAppend) {
    self.codeImposed = 1;
    self.uPatchCode = self.uPatchCodeAppend;
  }
  return ZERR_OK;
}

ZERR command(PatInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return detect(self);
    case ZPM_CMD_DEFAULTS:
      return set_defaults(self);
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

}  // namespace
}  // namespace pat

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  using namespace pat;
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = kInstanceSize;
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return create(instance, value);
  PatInstance* self = validate_instance(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);
    case ZPM_MSG_SET:
      return set(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return command(*self, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
