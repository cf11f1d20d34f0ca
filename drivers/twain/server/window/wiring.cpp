/*
 * Hands the window's ZScan1 and ZImgp1 objects to its settings, display and job-result controls,
 * so that these work on the window's own controls. The settings and display setups show a failure
 * and raise it again, while the job-result setup lets it pass straight to its caller. The last
 * function turns one known error number into a notice.
 */
#include "window/wiring.h"

#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "window/main_window.h"

namespace relay {

void SetupZSettingsControls(MainWindow& window) {
  try {
    window.ZSettings1.PutRef(ids::zsettings::ZScanCtl, window.ZScan1.object());
    window.ZSettings1.PutRef(ids::zsettings::ZImgpCtl, window.ZImgp1.object());
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox(std::string("Error in SetupZSettingsControls") + kCrLf + e.Description, MB_ICONINFORMATION,
           "Relay_Server Error");
    // Throws the copied VbError, so the caller receives that type whatever was thrown inside the
    // try.
    throw e;
  }
}

void SetupZDualDisplayControl(MainWindow& window) {
  try {
    window.ZDualDisplay1.PutRef(ids::zdualdisplay::ZscanCtl, window.ZScan1.object());
    window.ReadViewVersion();
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox(std::string("Error in SetupZDualDisplayControl") + kCrLf + "Error = " + std::to_string(e.Number) + kCrLf +
               e.Description,
           MB_OK, kProgramTitle);
    throw e;
  }
}

void SetupZJobResultColControl(MainWindow& window) {
  window.ZJobResultCol1.PutRef(ids::zjobresultcol::ZscanCtl, window.ZScan1.object());
  window.ZJobResultCol1.PutRef(ids::zjobresultcol::ZimgpCtl, window.ZImgp1.object());
}

bool CheckIniLocked(const VbError& error) {
  // Any other error gives false without a notice, which leaves its handling to the caller.
  if (error.Number != kZsWriteIniError) return false;
  MsgBox(std::string("There was a problem writing to the INI file.") + kCrLf +
             "You may have the file locked, or read-only." + kCrLf + "Changes to your preset have not been saved.",
         MB_ICONSTOP, "INI file locked");
  return true;
}

}  // namespace relay
