// Action 4 of CZPrntCtrl: the about, printer setup and storage properties
// dialogs, with the process's windows disabled around them in design mode.

#include "print_ctrl.h"

#include "zcl/system.h"

namespace {

constexpr LONG kAboutDialog = 2;
constexpr LONG kPrinterSetupDialog = 28;
// Serves as both the array length and the limit given to ZCLDisableTaskWindows, which keeps the
// call inside the array.
constexpr INT kTaskWindows = 100;

}  // namespace

void CZPrntCtrl::OpenDialog() {
  RequirePrinter();
  // Cleared first, so an error before the dialog appears does not leave the previous answer
  // standing.
  m_nDialogResponse = 0;
  const bool design = !AmbientUserMode();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT count = 0;
  if (design) ThrowIfFailed(ZCLDisableTaskWindows(windows, kTaskWindows, &count));
  try {
    switch (ActiveDialog) {
      case 0:
        PresentDialog(PrintHandle, kAboutDialog, 0, ZGUNITENGLISH);
        break;
      case 1:
        // Printer setup is refused during a job, since it could change the settings the job is
        // printing with.
        if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
        PresentDialog(PrintHandle, kPrinterSetupDialog, 0, ZGUNITENGLISH);
        break;
      case 2: {
        CZPrntStorage& storage = RequireStorage();
        // ShowDialog raises on failure and then skips the assignment below, so the error response
        // is already in place.
        m_nDialogResponse = ZGDIALOGRESPONSEERROR;
        m_nDialogResponse = storage.ShowDialog(GetContainerWindow(), "", "", "", 0);
        break;
      }
      default:
        ThrowErrorId(ZGERRNOTCAPABLE);
    }
  } catch (...) {
    // The status is ignored so that the first error reaches the caller. Without this call the
    // windows would stay disabled after a failed dialog.
    if (design) ZCLReenableTaskWindows(windows, count);
    throw;
  }
  if (design) ThrowIfFailed(ZCLReenableTaskWindows(windows, count));
}
