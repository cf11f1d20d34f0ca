#pragma once
#include "win/types.h"

namespace zvrscan {
// The name of a message code as the exception notice shows it; "unknown".
const char* message_name(DWORD code);
}  // namespace zvrscan
