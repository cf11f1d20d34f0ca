#pragma once
// The binding of the server user controls to the scan and image-processing
// controls, and the check that turns the presets control's write error
// into a notice.

#include "shared/vb_error.h"

namespace relay {

class MainWindow;

// ZSettings1.ZScanCtl = ZScan1, then ZImgpCtl = ZImgp1; an error is shown
// and raised again.
void SetupZSettingsControls(MainWindow& window);
// ZDualDisplay1.ZscanCtl = ZScan1, then the window reads the view version;
// an error is shown and raised again.
void SetupZDualDisplayControl(MainWindow& window);
// ZJobResultCol1.ZscanCtl = ZScan1, then ZimgpCtl = ZImgp1.
void SetupZJobResultColControl(MainWindow& window);
// True, after the "INI file locked" notice, when the error is the presets
// control's write error.
bool CheckIniLocked(const VbError& error);

}  // namespace relay
