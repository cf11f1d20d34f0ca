// barmod.zpm: the barcode module's one entry.

#include "module/instance.h"
#include "zpm_module_entry.h"

namespace bar {
namespace {

// Binds the barcode module to the host's entry macro by forwarding each static call to a free
// function in bar. Commands other than load go to zpm::standard_command, which takes Module as its
// template argument.
struct Module {
  using Instance = BarInstance;
  static constexpr const char (&kTag)[4] = bar::kTag;
  static ZERR build_settings(Instance& self) { return bar::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return bar::set_defaults(self); }
  static ZERR process_page(Instance& self) { return bar::process_page(self); }
  static ZERR command(Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
    // Tested first, so a load never reaches the standard handler.
    if (number == ZPM_CMD_LOAD) return load_settings(self);
    return zpm::standard_command<Module>(self, number, index, value, size);
  }
  static ZERR set(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    return set_setting(self, id, index, value, size);
  }
};

}  // namespace
}  // namespace bar

ZPM_MODULE_ENTRY(bar::Module)
