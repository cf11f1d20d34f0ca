// Exports: the settings dialog. The platform has no dialog layer yet, so the
// calls fail as a missing template does, without showing anything.

#include "debug_dialog.h"

int WINAPI ZDBDebugDlg(HWND owner) { return ZDBDebugDlg2(owner, 0); }

int WINAPI ZDBDebugDlg2(HWND, int) { return zdb::dialog::kFailed; }
