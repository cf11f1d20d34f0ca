// The source's host on the platform: module, strings, the debug library's
// assertion report and the cursor.

#include "source_host.h"
#include "source_strings.h"
#include "twain_source.h"
#include "win/ui/window.h"
#include "zdb310.h"

ZWIN_RESOURCES(nullptr, zivrads::kSourceStrings)

namespace zivrads::host {

HMODULE module_handle() { return zwin_module_of_address(reinterpret_cast<const void*>(&DS_Entry)); }

int load_string(HMODULE module, UINT id, char* buffer, int size) { return LoadStringA(module, id, buffer, size); }

int report_assertion(const char* source, const char* expression, int line) {
  return ZDBAssertFailedLine(source, expression, line);
}

HANDLE show_wait_cursor() { return SetCursor(LoadCursorA(0, IDC_WAIT)); }

void restore_cursor(HANDLE previous) { SetCursor(previous); }

}  // namespace zivrads::host
