// TRN31032.ZPM: the board process module's one entry.

#include "module/instance.h"
#include "module/messages.h"
#include "zpm_module_entry.h"

// Binds the module's own functions to the shared module entry through the Module struct, with the
// entry declared ahead because message passes its address to the dialogs.
ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size);

namespace trn {
namespace {

struct Module {
  using Instance = TrnInstance;
  // A reference to the array keeps its length of four; the tag has no terminator and is not a C
  // string.
  static constexpr const char (&kTag)[4] = trn::kTag;
  // The trn:: here and in the next three members is needed: the member hides the function of the
  // same name, and an unqualified call would find itself.
  static ZERR build_settings(Instance& self) { return trn::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return trn::set_defaults(self); }
  static ZERR created(Instance& self) { return trn::created(self); }
  static ZERR destroyed(Instance& self) { return trn::destroyed(self); }
  static ZERR get(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    return get_setting(self, id, index, value, size);
  }
  static ZERR set(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    return set_setting(self, id, index, value, size);
  }
  static ZERR command(Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
    return run_command(self, number, index, value, size);
  }
  static ZERR message(Instance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    if (message == ZPM_MSG_DIALOG) return show_dialog(self, ::ZPM_ProcessProc, value);
    return ZPM_DefProcessProc(&self, message, id, index, value, size);
  }
};

}  // namespace
}  // namespace trn

ZPM_MODULE_ENTRY(trn::Module)
