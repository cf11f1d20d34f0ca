#pragma once
// The settings table of the image-source configuration.

#include "win/types.h"
#include "zerr.h"

namespace zrq::sources {

// True for the 36 ids of the table.
bool is_setting(DWORD id);

// Builds a new table of the 36 settings into *out; the statuses of the
// table functions (nothing is left behind on failure).
ZERR build_table(HANDLE* out);

}  // namespace zrq::sources
