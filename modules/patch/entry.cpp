// patchmod.zpm: the patch code module's one entry.

#include "instance.h"
#include "zpm_module_entry.h"

namespace pat {
namespace {

struct Module {
  using Instance = PatInstance;
  static constexpr const char (&kTag)[4] = pat::kTag;
  static ZERR build_settings(Instance& self) { return pat::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return pat::set_defaults(self); }
  static ZERR process_page(Instance& self) { return detect(self); }

  // A written uPatchCodeAppend stands for the next page's code.
  static ZERR after_set(Instance& self, DWORD id, DWORD_PTR) {
    if (id == kCodeAppend) {
      self.codeImposed = 1;
      self.uPatchCode = self.uPatchCodeAppend;
    }
    return ZERR_OK;
  }
};

}  // namespace
}  // namespace pat

ZPM_MODULE_ENTRY(pat::Module)
