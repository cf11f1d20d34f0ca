// dspkmod.zpm: the despeckle module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

namespace dspk {
namespace {

// Gives ZPM_MODULE_ENTRY the despeckle module's instance type, its tag and its three steps, each
// forwarding to the dspk function of the same name.
struct Module {
  using Instance = DspkInstance;
  static constexpr const char (&kTag)[4] = dspk::kTag;
  static ZERR build_settings(Instance& self) { return dspk::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return dspk::set_defaults(self); }
  static ZERR process_page(Instance& self) { return dspk::process_page(self); }
};

}  // namespace
}  // namespace dspk

ZPM_MODULE_ENTRY(dspk::Module)
