// The scheduler's answers to the frame protocol; what it does not answer
// itself goes to the frame's default handler.

#include <algorithm>
#include <cstring>

#include "scheduler.h"

namespace sched {
namespace {

constexpr ZERR kNotCapable = ZERR_NOT_CAPABLE;

ZERR create(const Variant& variant, void* instance, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(instance, sizeof(Instance), ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<Instance*>(instance);
  std::memcpy(self.tag, kTag, sizeof kTag);
  if (ZERR status = build_table(variant, self)) return status;
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  return ZERR_OK;
}

ZERR destroy(Instance& self) {
  ZERR result = destroy_chain(self);
  std::memset(self.tag, 0, sizeof self.tag);
  if (self.hTable != 0) {
    result = ZCLSETTableDestroy(self.hTable);
    self.hTable = 0;
  }
  return result;
}

ZERR command(const Variant& variant, Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return run_chain(self);
    case ZPM_CMD_DEFAULTS:
      return write_defaults(self);
    case ZPM_CMD_SAVE:
      if (ZERR status = save_chain(self)) return status;
      break;
    case ZPM_CMD_LOAD:
      if (ZERR status = load_chain(variant, self)) return status;
      break;
    default:
      if (std::find(variant.passedOn.begin(), variant.passedOn.end(), number) != variant.passedOn.end()) {
        return pass_on(self, number);
      }
      break;
  }
  // The scheduler's own settings, bEnable among them, in its section.
  return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
}

}  // namespace

// The frame knows its live instances without touching memory: a message it
// has no use for answers -16 exactly when `instance` is not one of them.
// Every message of a page passes here, so this beats probing the pages.
constexpr DWORD kNoMessage = 0;

Instance* checked(void* instance) {
  if (ZPM_DefProcessProc(instance, kNoMessage, 0, 0, 0, 0) != ZERR_OK) return nullptr;
  auto* self = static_cast<Instance*>(instance);
  return std::memcmp(self->tag, kTag, sizeof kTag) == 0 ? self : nullptr;
}

ZERR process(const Variant& variant, void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
             DWORD size) {
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return create(variant, instance, value);
  Instance* self = checked(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  const bool list = id == variant.id(kListOperation);
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);
    case ZPM_MSG_DIALOG:
      if (self->uActiveDialog != 1) return kNotCapable;
      if (variant.dialog != nullptr) return variant.dialog(instance, static_cast<HWND>(value));
      break;
    case ZPM_MSG_GET:
      if (list) return size != sizeof(ZPMHandle) ? ZERR_PARAM_SIZE : take_out(*self, index, value);
      break;
    case ZPM_MSG_SET:
      if (list) return size != sizeof(ZPMHandle) ? ZERR_PARAM_SIZE : put_in(*self, index, value);
      break;
    case ZPM_MSG_COMMAND:
      return command(variant, *self, id, index, value, size);
    default:
      break;
  }
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}

}  // namespace sched
