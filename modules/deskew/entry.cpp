// deskewmod.zpm: the deskew process module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

namespace skw {
namespace {

struct Module {
  using Instance = SkwInstance;
  static constexpr const char (&kTag)[4] = skw::kTag;
  static ZERR build_settings(Instance& self) { return skw::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return skw::set_defaults(self); }
  static ZERR process_page(Instance& self) { return skw::process_page(self); }
};

}  // namespace
}  // namespace skw

ZPM_MODULE_ENTRY(skw::Module)
