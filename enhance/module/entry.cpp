// Osprey.zpm's one entry: the messages the module answers itself, the
// forwarding of the rest to WHELK100 (ids moved into the board's group),
// and the library's application object.

#include <cstring>

#include "instance.h"
#include "windows.h"
#include "zpm_messages.h"
#include "zpm_module_entry.h"

namespace osprey_module {
namespace {

// Receives the module's messages and decides who answers them. dispatch handles the size query and
// creation before a live instance exists, then checks the instance and picks the handler for
// destroy, dialog, get, set or command; other messages, and the dialog, get and set requests not
// settled here, go through forward to the scheduler. g_app holds COM open while the library is
// loaded. The exported procedure wraps dispatch and translates one internal status on the way out.
struct Module {
  using Instance = OspreyModuleInstance;
  static constexpr const char (&kTag)[4] = osprey_module::kTag;
};

// COM is initialised for the thread that loads the library and ended when
// the library is unloaded.
class OspreyApp {
 public:
  // Runs at load because g_app is a global. Success includes S_FALSE, returned when the thread
  // already had COM, and that too needs its CoUninitialize; a failure must have none.
  OspreyApp() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~OspreyApp() {
    if (initialised_) CoUninitialize();
  }
  // A copy would end COM a second time for one initialisation.
  OspreyApp(const OspreyApp&) = delete;
  OspreyApp& operator=(const OspreyApp&) = delete;

 private:
  bool initialised_;
};

OspreyApp g_app;

constexpr DWORD kBoardGroup = 0x100F0000;
constexpr DWORD kDialogCorrection = 2;
constexpr DWORD kCommandPreview = 453;

ZERR forward(OspreyModuleInstance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (self.hScheduler == 0) return ZERR_OK;
  if (message == ZPM_MSG_COMMAND) return forward_command(self, id, index, value, size);
  // An id of 0x30012 becomes 0x100F0012, while the commands handled above keep their number.
  return call(self, message, kBoardGroup | (id & 0xFFFF), index, value, size);
}

// With uActiveDialog 2 the settings dialog is the hub's correction dialog.
ZERR dialog(OspreyModuleInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (self.uActiveDialog != kDialogCorrection) return forward(self, ZPM_MSG_DIALOG, id, index, value, size);
  // The status is ignored, so the correction dialog is asked for even when the preview command
  // fails.
  send(self, kCommandPreview);
  if (self.hub != nullptr) self.hub->Show(0);
  return ZERR_OK;
}

ZERR get(OspreyModuleInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (id != ZPM_SET_PROCESS_DLL) return forward(self, ZPM_MSG_GET, id, index, value, size);
  if (value == 0) return ZERR_NULL;
  if (size < sizeof(HINSTANCE)) return ZERR_PARAM_SIZE;
  // The address of a global in this library identifies the module, so the handle is this library's
  // and not the host program's; it is looked up once.
  static const HINSTANCE module = zwin_module_of_address(reinterpret_cast<const void*>(&g_app));
  std::memcpy(reinterpret_cast<void*>(value), &module, sizeof module);
  return ZERR_OK;
}

ZERR set(OspreyModuleInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (id == ZPM_SET_ACTIVE_DIALOG) {
    self.uActiveDialog = static_cast<DWORD>(value);
    // 0, 2, 3 and 4 go on to the scheduler as well; 1 and anything above 4 are refused.
    if (self.uActiveDialog == 1 || self.uActiveDialog > 4) return ZERR_NOT_CAPABLE;
  }
  return forward(self, ZPM_MSG_SET, id, index, value, size);
}

ZERR dispatch(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // Answered without touching instance, since a caller needs the size before it can allocate the
  // block.
  if (message == ZPM_MSG_PRIVATE_SIZE) {
    if (value == 0) return ZERR_NULL;
    if (size != sizeof(DWORD)) return ZERR_PARAM_SIZE;
    *reinterpret_cast<DWORD*>(value) = sizeof(OspreyModuleInstance);
    return ZERR_OK;
  }
  // Also ahead of the lookup: fresh memory carries no tag yet, and create is what writes it.
  if (message == ZPM_MSG_CREATE) return create(*static_cast<OspreyModuleInstance*>(instance), value);
  OspreyModuleInstance* self = zpm::live_instance<Module>(instance);
  if (self == nullptr || !ZCLIsValidDataPtr(self, sizeof *self, ZCL_PTR_READ)) return ZERR_BAD_HANDLE;
  switch (message) {
    case ZPM_MSG_DESTROY:
      return destroy(*self);  // nothing left to forward to
    case ZPM_MSG_DIALOG:
      return dialog(*self, id, index, value, size);
    case ZPM_MSG_GET:
      return get(*self, id, index, value, size);
    case ZPM_MSG_SET:
      return set(*self, id, index, value, size);
    case ZPM_MSG_COMMAND:
      return command(*self, id, index, value, size);
    default:
      return forward(*self, message, id, index, value, size);
  }
}

}  // namespace

ZERR call(const OspreyModuleInstance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  return ZPM_CallProcessProc(self.hScheduler, message, id, index, value, size);
}

ZERR send(const OspreyModuleInstance& self, DWORD number) { return call(self, ZPM_MSG_COMMAND, number, 0, 0, 0); }

// Clears the value first, so that the caller finds 0 and not uninitialised memory if the scheduler
// leaves it alone.
ZERR board_get(const OspreyModuleInstance& self, DWORD id, DWORD* value) {
  *value = 0;
  return call(self, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(value), sizeof *value);
}

// The value travels in the parameter itself, whereas board_get passes an address to be filled.
ZERR board_set(const OspreyModuleInstance& self, DWORD id, DWORD value) {
  return call(self, ZPM_MSG_SET, id, 0, value, sizeof value);
}

}  // namespace osprey_module

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  const ZERR status = osprey_module::dispatch(instance, message, id, index, value, size);
  // Translated at the exit, so that code inside the module still sees kUserStop.
  return status == osprey_module::kUserStop ? osprey_module::kCancelled : status;
}
