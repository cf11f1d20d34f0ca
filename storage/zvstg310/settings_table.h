#pragma once
// The settings table of the storage sessions: 17 entries, ids 1 to 18
// without 15 (the copy options live in the image library's settings).

#include "win/types.h"
#include "zerr.h"

namespace zstg {

// Builds a new table of every entry in id order into *table. On failure
// nothing is left.
ZERR build_settings_table(HANDLE* table);

}  // namespace zstg
