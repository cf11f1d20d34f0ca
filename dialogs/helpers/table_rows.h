#pragma once
// Loading the controls of a table-driven module dialog from the module's
// settings, and saving them back.

#include "internal.h"

namespace zd {

// Every row in table order, but rows flagged ZD_ROW_NO_LOAD; the first
// failure stops it.
ZERR load_rows(HWND dialog, const ZDModuleDialogRequest& request);
// Every row in table order, but rows flagged ZD_ROW_NO_SAVE; the first
// failure stops it, the rows before it stay written.
ZERR save_rows(HWND dialog, const ZDModuleDialogRequest& request);

// The library's own level table of level combos.
extern const ZDChoice kLevelChoices[];

}  // namespace zd
