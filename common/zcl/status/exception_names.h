#pragma once
// The names of exception codes, shared by the exception filter's message and
// the exception report.

#include <windows.h>

namespace zcl {

// "ACCESS_VIOLATION" and the like, or "Unknown Exception" for a code without
// a name (the platform keeps no message texts for other codes).
const char* exception_name(DWORD code);

}  // namespace zcl
