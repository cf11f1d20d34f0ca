// annotmod.zpm: the annotation module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

namespace ann {
namespace {

// The calls must stay qualified with ann::, since the bare names would find these members and
// recurse.
struct Module {
  using Instance = AnnInstance;
  // A reference to the array keeps its length of four; the tag has no terminating null.
  static constexpr const char (&kTag)[4] = ann::kTag;
  static ZERR build_settings(Instance& self) { return ann::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return ann::set_defaults(self); }
  static ZERR process_page(Instance& self) { return ann::process_page(self); }
};

}  // namespace
}  // namespace ann

ZPM_MODULE_ENTRY(ann::Module)
