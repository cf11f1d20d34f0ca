#pragma once
// What the source asks of the machine around it, in one place: its module,
// its strings, the debug library's assertion report and the cursor. The
// library's build binds these to the platform (host_platform.cpp); the
// fuzz target binds them to stand-ins of its own.

#include "twain/protocol.h"

namespace zivrads::host {

// The source library's own module handle.
HMODULE module_handle();

// String `id` of the module's table into the buffer, cut to size - 1
// characters; its length, 0 when there is none.
int load_string(HMODULE module, UINT id, char* buffer, int size);

// The debug library's report of a failed assertion: 0 to go on, -1 when the
// report asks to break into a debugger.
int report_assertion(const char* source, const char* expression, int line);

// Shows the system's wait cursor and returns the cursor it replaced.
HANDLE show_wait_cursor();
void restore_cursor(HANDLE previous);

}  // namespace zivrads::host
