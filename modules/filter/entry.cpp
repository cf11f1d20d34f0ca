// filtermod.zpm: the image filter module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

// The entry ZPM_MODULE_ENTRY writes below; the dialog reaches the settings
// through it.
ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size);

namespace flt {
namespace {

struct Module {
  using Instance = FltInstance;
  static constexpr const char (&kTag)[4] = flt::kTag;
  static ZERR build_settings(Instance& self) { return flt::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return flt::set_defaults(self); }
  static ZERR process_page(Instance& self) { return flt::process_page(self); }

  static DWORD own_id(DWORD id) { return mapped_id(id); }

  // A store handed over gets the module's defaults; clearing it writes none.
  static ZERR after_set(Instance&, DWORD id, DWORD_PTR value) {
    if (id != ZPM_SET_ATTRIBUTE_STORE || value == 0) return ZERR_OK;
    const ZERR status = store_defaults(static_cast<ZASStore>(value));
    return status < 0 ? status : ZERR_OK;
  }

  static ZERR message(Instance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    if (message == ZPM_MSG_DIALOG) return show_dialog(self, ZPM_ProcessProc, static_cast<HWND>(value));
    return ZPM_DefProcessProc(&self, message, id, index, value, size);
  }
};

}  // namespace
}  // namespace flt

ZPM_MODULE_ENTRY(flt::Module)
