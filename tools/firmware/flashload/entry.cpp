// FlashLoad.zpm: the firmware load module's one entry.

#include <cstring>

#include "instance.h"
#include "zpm_module_entry.h"

namespace flashload {
namespace {

struct Module {
  using Instance = FlashLoadInstance;
  static constexpr const char (&kTag)[4] = flashload::kTag;
  static ZERR build_settings(Instance& self) { return flashload::build_settings(self); }
  static ZERR set_defaults(Instance& self) { return reset(self); }
  static ZERR process_page(Instance& self) { return send_file(self); }

  // The descriptions are read once the table stands; a create that fails
  // keeps none of them.
  static ZERR created(Instance& self) {
    self.dwScannerCount = 0;
    const ZERR status = read_descriptions(self);
    if (status != ZERR_OK) free_descriptions(self);
    return status;
  }
  // A destroy leaves the pass-through as it is (command 52 closes it), but
  // keeps nothing of the instance's own.
  static ZERR destroyed(Instance& self) {
    free_descriptions(self);
    drop_link(self);
    return ZERR_OK;
  }
  static ZERR get(Instance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
    return flashload::get(self, id, index, value, size);
  }
  static ZERR command(Instance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
    return flashload::command(self, number, index, value, size);
  }
};

// Command 2 released the instance and closed the pass-through with it, so
// the close a caller sends after it (its clean-up after a failed send) has
// nothing left to do.
bool close_after_release(void* instance, DWORD message, DWORD id) {
  if (message != ZPM_MSG_COMMAND || id != kClose) return false;
  if (ZPM_DefProcessProc(instance, zpm::kNoMessage, 0, 0, 0, 0) != ZERR_OK) return false;
  const char none[4] = {};
  return std::memcmp(static_cast<const FlashLoadInstance*>(instance)->tag, none, sizeof none) == 0;
}

}  // namespace
}  // namespace flashload

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  if (flashload::close_after_release(instance, message, id)) return ZERR_OK;
  return zpm::process_proc<flashload::Module>(instance, message, id, index, value, size);
}
