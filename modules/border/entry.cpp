// bordermod.zpm: the border removal process module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

namespace bdr {
namespace {

struct Module {
  using Instance = BdrInstance;
  static constexpr const char (&kTag)[4] = bdr::kTag;
  static ZERR build_settings(Instance& self) { return bdr::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return bdr::set_defaults(self); }
  static ZERR process_page(Instance& self) { return bdr::process_page(self); }

  // Ids 0 to 5 are the module's own, counted from the private set base.
  static DWORD own_id(DWORD id) { return id <= 5 ? id + kPrivateSetBase : id; }

  // A store handed over gets the module's defaults; clearing it writes none.
  static ZERR after_set(Instance&, DWORD id, DWORD_PTR value) {
    if (id != ZPM_SET_ATTRIBUTE_STORE || value == 0) return ZERR_OK;
    return store_defaults(static_cast<ZASStore>(value));
  }
};

}  // namespace
}  // namespace bdr

ZPM_MODULE_ENTRY(bdr::Module)
