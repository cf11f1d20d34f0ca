#pragma once
// One row of a control table: its setting read from the session into its
// control, and back.

#include "frame/frame.h"

namespace zvdlg {

// The fixed level table of level rows (strings 1000 to 1010 of the library).
extern const ZDChoice kLevelChoices[];

// -25 (the caller disables the control) when the session does not know the
// setting; -24 for a kind or type outside the tables; else the helper's
// status.
ZERR load_row(HWND dialog, const ZDDialogRequest& request, const ZDControlRow& row);
// -25 when the session does not know the setting (the caller passes over
// the row); the read of the control's value, then the write.
ZERR save_row(HWND dialog, const ZDDialogRequest& request, const ZDControlRow& row);

}  // namespace zvdlg
