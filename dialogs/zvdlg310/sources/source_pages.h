#pragma once
// The table-driven pages of the source and scheduler dialogs, and the
// printer setup.

#include "frame/frame.h"

namespace zvdlg {

extern const ZDControlTable kSelectSourceTable;    // dialogs 33, 34 and 35, resource 4401
extern const ZDControlTable kAdvancedSourceTable;  // dialog 38, resource 4600
extern const ZDControlTable kSchedulerTable;       // dialog 29, resource 4100

// The printer setup of a print handle (dialog 28): 0 when the user
// confirmed, -52 when cancelled, the common dialog's status when it failed,
// else the print handle's status. -108 for a null request.
ZERR ZDPrinterSetup(HWND parent, const ZDDialogRequest* request);

}  // namespace zvdlg
