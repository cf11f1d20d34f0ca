#pragma once
#include "win/types.h"

namespace zvrscan {
// What PixMain runs; the instance's own link calls it directly.
LONG WINAPI pix_entry(DWORD_PTR instance, DWORD message, DWORD_PTR value, DWORD_PTR pointer);
}  // namespace zvrscan
