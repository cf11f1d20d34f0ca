#pragma once
// The CUPS back end, loaded on first use from the libraries' folder.

#include <string>

#include "cups_backend.h"

namespace zwin::spool {

// The back end's table, or null when it cannot be loaded (said once in the
// debug output).
const ZwinCupsBackend* cups_backend();

// A line of the debug output, "spooler: <what>: <CUPS's message>".
void log_cups(const std::string& what, const char* message);

}  // namespace zwin::spool
