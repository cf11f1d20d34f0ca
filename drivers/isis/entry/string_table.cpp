// The string table of the library, registered with the platform's
// resources for as long as the library is loaded.

#include "string_table.h"

#include <atomic>
#include <iterator>

#include "win/ui/resource.h"

namespace zvrscan {

namespace {

constexpr ZwinStringEntry kStrings[] = {
    // The driver's own codes, at id = minus the code.
    {4400, "ZvrScan:Scanner is not ready, try again."},
    {4401, "ZvrScan:No page was found in the feeder."},
    {4403, "ZvrScan:Scanner can't determine whether there are pages in the feeder or not."},
    {4408, "ZvrScan:Scanner parameters are incorrect."},
    {4500, "ZvrScan:Not enough memory."},
    {4501, "ZvrScan:Bad parameter."},
    {4502, "ZvrScan:Tag not found."},
    {4522, "ZvrScan:End of zone."},
    {4526, "ZvrScan:User canceled operation."},
    // The dialogs: the settings dialog's version text, the notice's caption
    // (80 characters) and the mode names.
    {128, "Clearvane Scanner driver version 1.0"},
    {129, "Clearvane Scanner                                                               "},
    {201, "Black/White"},
    {202, "Grayscale"},
    {204, "24 bit color"},
#include "paper_names.inc"
// The common library's status texts, at 65536 plus the status.
#include "status_texts.inc"
};

constexpr bool ids_unique() {
  for (size_t i = 0; i < std::size(kStrings); ++i) {
    for (size_t j = i + 1; j < std::size(kStrings); ++j) {
      if (kStrings[i].id == kStrings[j].id) return false;
    }
  }
  return true;
}
static_assert(std::size(kStrings) == 9 + 5 + 26 + 436, "driver texts, dialog texts, paper names, status texts");
static_assert(ids_unique(), "one string a id");

ZWIN_RESOURCES(nullptr, kStrings);

// The library's own module, looked up once: the look-up resolves the
// library's path on disk, and a page start reads the paper names about
// twenty times.
HMODULE own_module() {
  static std::atomic<HMODULE> found{0};
  HMODULE module = found.load(std::memory_order_acquire);
  if (module == 0) {
    module = zwin_module_of_address(kStrings);
    found.store(module, std::memory_order_release);
  }
  return module;
}

}  // namespace

int load_text(UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  return LoadStringA(own_module(), id, buffer, size);
}

}  // namespace zvrscan
