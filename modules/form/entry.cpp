// formmod.zpm: the form recognition process module's one entry. The
// instance check, the defaults and the frame's commands are the shared ones
// (zpm_module_entry.h); creation, destruction, gets and sets are the
// module's own, as its forms and the storage session it shares live beside
// the settings table.

#include <cstring>

#include "dialog_access.h"
#include "form_features.h"
#include "instance.h"
#include "module_wide.h"
#include "zpm_module_entry.h"

// Messages the module sends itself go through its own entry.
ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size);

namespace frm {
namespace {

struct Module {
  using Instance = FrmInstance;
  static constexpr const char (&kTag)[4] = frm::kTag;
  static ZERR set_defaults(Instance& self) { return FrmSetDefaults(self); }
  static ZERR process_page(Instance& self) { return FrmProcessPage(self); }
};

// What a create made before it failed: the instance is left without its tag,
// so the destroy that follows touches nothing.
void undo_create(FrmInstance& self) {
  if (self.hTable != 0) ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  std::memset(self.tag, 0, sizeof self.tag);
}

ZERR module_library(FrmInstance& self, HINSTANCE& library) {
  DWORD value = 0;
  const ZERR status =
      ZPM_DefProcessProc(&self, ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0, reinterpret_cast<DWORD_PTR>(&value), sizeof value);
  library = static_cast<HINSTANCE>(value);
  return status;
}

ZERR create(void* instance, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(instance, sizeof(FrmInstance), ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  auto& self = *static_cast<FrmInstance*>(instance);
  std::memcpy(self.tag, kTag, sizeof kTag);
  ZERR status = FrmBuildSettings(self);
  if (status == ZERR_OK) status = FrmSetDefaults(self);
  if (status == ZERR_OK && value != 0) *reinterpret_cast<ZCLSETTable*>(value) = self.hTable;
  HINSTANCE library = 0;
  if (status == ZERR_OK) status = module_library(self, library);
  if (status == ZERR_OK) status = FrmAttachModule(library);
  if (status != ZERR_OK) undo_create(self);
  return status;
}

ZERR destroy(FrmInstance& self) {
  if (ZERR status = FrmRemoveAll(self)) return status;
  FrmDiscardFormSet(self);
  std::memset(self.tag, 0, sizeof self.tag);
  ZERR result = ZERR_OK;
  if (self.hTable != 0) {
    if (ZERR status = ZCLSETTableCleanup(self.hTable, &self)) return status;
    result = ZCLSETTableDestroy(self.hTable);
    self.hTable = 0;
  }
  if (ZERR status = FrmDetachModule()) return status;
  return result;
}


// A 1-based position from the index argument; 0 for none.
DWORD position_of(LONG index) { return index > 0 ? static_cast<DWORD>(index) : 0; }

ZERR get(FrmInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (id == kFormListMod) return FrmRemoveForm(self, position_of(index));
  return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, index, value, size);
}

ZERR set(FrmInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case kFormListMod:
      return FrmInsertForm(self, position_of(index));
    case kFormFileName:
    case kFormPageNumber:
      if (index >= 0) {
        if (ZERR status = FrmForgetFeatures(self, static_cast<DWORD>(index))) return status;
      }
      break;
    case kExecuteMethod:
      return ZPM_ProcessProc(&self, ZPM_MSG_COMMAND, static_cast<DWORD>(value), index, value, size);
    default:
      break;
  }
  return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
}

ZERR command(FrmInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_DEFAULTS:
      // The forms go first: the defaults empty the list's count.
      if (ZERR status = FrmRemoveAll(self)) return status;
      return FrmSetDefaults(self);
    case kTrainMissing:
      return FrmTrainMissing(self);
    case kRemoveAll:
      return FrmRemoveAll(self);
    default:
      return zpm::standard_command<Module>(self, number, index, value, size);
  }
}

}  // namespace
}  // namespace frm

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  using namespace frm;
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = sizeof(FrmInstance);
    return ZERR_OK;
  }
  if (message == ZPM_MSG_CREATE) return create(instance, value);
  FrmInstance* self = zpm::live_instance<Module>(instance);
  if (self == nullptr) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);
    case ZPM_MSG_DIALOG:
      return FrmShowDialog(*self, ZPM_ProcessProc, static_cast<HWND>(value));
    case ZPM_MSG_GET:
      return get(*self, id, index, value, size);
    case ZPM_MSG_SET:
      return set(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return command(*self, id, index, value, size);
    default:
      return ZPM_DefProcessProc(instance, message, id, index, value, size);
  }
}
