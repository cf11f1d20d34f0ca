// The source's host for the fuzz target: strings straight from the table,
// assertion reports counted, no cursor.

#include <cstring>

#include "source_host.h"
#include "source_strings.h"

namespace zivrads::host {

int assertion_reports = 0;

HMODULE module_handle() { return 1; }

int load_string(HMODULE, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  for (const ZwinStringEntry& e : kSourceStrings) {
    if (e.id != id) continue;
    const size_t n = std::min(std::strlen(e.text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, e.text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  buffer[0] = 0;
  return 0;
}

// Every other report asks to break into a debugger, which the source must
// treat as Ignore.
int report_assertion(const char*, const char*, int) { return (++assertion_reports % 2) == 0 ? -1 : 0; }

HANDLE show_wait_cursor() { return 0; }
void restore_cursor(HANDLE) {}

}  // namespace zivrads::host
