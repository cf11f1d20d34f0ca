// The scanning window's commands: the scanner and image-processing
// properties, the About boxes, help, the Delete key, the reservation and
// the client poll.

#include <exception>
#include <functional>

#include "com/server_object.h"
#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "window/dialogs.h"
#include "window/main_window.h"

namespace relay {

using namespace zwin::forms;

// The dialog is driven by property writes: ActiveDialog selects it, Action runs it, and
// DialogResponse is read afterwards. Only a response of 0 leads to the follow-up work; the display
// controls are refreshed for any response.
void MainWindow::ShowScannerProperties() {
  try {
    // Read before the dialog opens, because the dialog can change ScanDuplex. The comparison below
    // needs the old value to tell a real change from a dialog closed with duplex as it was.
    const bool duplex_before = ZScan1.GetBool(ids::zscan::ScanDuplex);
    ZScan1.PutShort(ids::zscan::ActiveDialog, 2);
    ZScan1.PutShort(ids::zscan::Action, ids::zscan::kDialog);
    if (ZScan1.GetLong(ids::zscan::DialogResponse) == 0) {
      const bool cap = ZScan1.GetBool(ids::zscan::ScanDuplexCap);
      const bool duplex = ZScan1.GetBool(ids::zscan::ScanDuplex);
      if (cap && duplex) {
        // In duplex the side mode is written as 0 and then as the value just read, so it ends
        // where it was: a mode of 1 goes 1, 0, 1. Without duplex it is left at 0.
        const LONG side = ZScan1.GetLong(ids::zscan::ScanSideMode);
        ZScan1.PutShort(ids::zscan::ScanSideMode, 0);
        ZScan1.PutShort(ids::zscan::ScanSideMode, static_cast<SHORT>(side));
      } else {
        ZScan1.PutShort(ids::zscan::ScanSideMode, 0);
      }
      if (cap && duplex != duplex_before) UpdateSideControls(true);
      // Handled before the preset change is noted, so the mode is already back at 1 when
      // NotePresetChange runs.
      if (ZScan1.GetLong(ids::zscan::ScanColorMode) != 1) ColorModeViolation();
      NotePresetChange();
    }
    ZDualDisplay1.Call(ids::zdualdisplay::UpdateDisplayControls);
  } catch (...) {
    ShowErrorBox(kErrorTitle, CurrentError());
  }
}

// The message box holds the caller until it is dismissed, and only then is the mode written.
// Nothing is caught here: a failing write reaches the catch in ShowScannerProperties.
void MainWindow::ColorModeViolation() {
  MsgBox(std::string("Relay does not currently support grayscale") + kCrLf +
             "or color scanning.  The Color Mode drop-down" + kCrLf + "list in the Scanner Properties dialog will" +
             kCrLf + "revert to black & white.",
         MB_ICONINFORMATION, "Color Mode Violation");
  ZScan1.PutLong(ids::zscan::ScanColorMode, 1);
}

void MainWindow::ShowImageProcessing() {
  try {
    frmIPProps dialog(make_host_(), *this);
    dialog.Load();
    const ControlRef& tabs = dialog.IZTabbedDialog1;
    // However the dialog ends, the tabbed dialog lets go of the window's
    // controls and the dialog is unloaded; the first failure is the one
    // reported.
    std::exception_ptr failure;
    // Runs one step and keeps its exception only if none is held yet, so a failing step never
    // stops the ones after it.
    const auto attempt = [&failure](const std::function<void()>& step) {
      try {
        step();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    };
    attempt([&] {
      // The parent window and both control references must be set before ShowModal, since the
      // dialog works with them while it is open.
      tabs.PutLong(ids::ztabbeddialog::ParentHWND, static_cast<LONG>(dialog.hwnd()));
      tabs.PutBool(ids::ztabbeddialog::ErrorDisplayEnabled, false);
      tabs.PutRef(ids::ztabbeddialog::ZScanCtl, ZScan1.object());
      tabs.PutRef(ids::ztabbeddialog::ZImgpCtl, ZImgp1.object());
      ShowModal(dialog);
    });
    // Each reference is released in its own attempt, so one failure does not leave the others
    // bound. If ShowModal fails and the ZScanCtl release fails too, the ShowModal error is the one
    // kept.
    for (const DISPID bound : {ids::ztabbeddialog::ZScanCtl, ids::ztabbeddialog::ZImgpCtl, ids::ztabbeddialog::ZFormCtl}) {
      attempt([&] { tabs.PutRef(bound, nullptr); });
    }
    attempt([&] { dialog.Unload(); });
    // Rethrown only after Unload has been tried, so the error box appears when the dialog no
    // longer holds the window's controls.
    if (failure) std::rethrow_exception(failure);
  } catch (...) {
    ShowErrorBox("Error in mnuImage_Click", CurrentError());
  }
}

void MainWindow::ShowAbout() {
  // A menu command catches its own errors: one unwinding into the menu's
  // dispatch would end the server.
  try {
    frmAbout about;
    about.lblRelayVersion.SetCaption(std::string("Zivra Relay ") + kRelayVersion);
    about.lblZImgpVersion.SetCaption("ZImgp " + ZImgp1.GetString(ids::zimgp::ProductVersion));
    about.lblZScanVersion.SetCaption("ZScan " + ZScan1.GetString(ids::zscan::ProductVersion));
    // This version comes from the window's stored string, while the two above are read from their
    // controls at this moment.
    about.lblZViewVersion.SetCaption("ZView " + m_ViewVersion);
    ShowModal(about);
    about.Unload();
  } catch (...) {
    ShowErrorBox(kErrorTitle, CurrentError());
  }
}

void MainWindow::ShowAboutHardware() {
  try {
    ZScan1.PutString(ids::zscan::DialogTitle, "About Hardware");
    // The title and the dialog number must both be in place before Action, which opens the dialog
    // with them.
    ZScan1.PutShort(ids::zscan::ActiveDialog, 0);
    ZScan1.PutShort(ids::zscan::Action, ids::zscan::kDialog);
    ZScan1.PutString(ids::zscan::DialogTitle, "");
  } catch (...) {
    ShowErrorBox("Error in menu About Hardware", CurrentError());
  }
}

void MainWindow::ShowHelp() {
  // Kept in a named string so that the pointer passed to WinHelpA stays valid for the whole call.
  const std::string file = Module().InstallDirectory + "\\bin\\Relay.HLP";
  WinHelpA(hwnd(), file.c_str(), HELP_CONTENTS, 0);
}

void MainWindow::KeyDown(int& key, int) {
  // Every other key returns here untouched, before anything is read from the controls.
  if (key != VK_DELETE) return;
  try {
    ClearPickingRect();
    ZDualDisplay1.Call(ids::zdualdisplay::UpdateDisplayControls);
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox(std::string("Error in Form_KeyDown") + kCrLf + e.Description, MB_OK, kErrorTitle);
  }
}

void MainWindow::ClearPickingRect() {
  // The side mode is borrowed for the writes below: it is remembered, pointed at the side on
  // display and put back at the end, so that the user's choice of side survives.
  const LONG remembered = ZScan1.GetLong(ids::zscan::ScanSideMode);
  const LONG showing = ZDualDisplay1.GetLong(ids::zdualdisplay::SideShowing);
  // A SideShowing of 0 selects side 0; any other value selects side 1.
  ZScan1.PutShort(ids::zscan::ScanSideMode, showing == 0 ? 0 : 1);
  ZScan1.PutBool(ids::zscan::DevicePickingRect, false);
  for (DISPID id : {ids::zscan::DevicePickingHeight, ids::zscan::DevicePickingLeft, ids::zscan::DevicePickingTop,
                    ids::zscan::DevicePickingWidth})
    ZScan1.PutSingle(id, 0);
  ZScan1.PutShort(ids::zscan::ScanSideMode, static_cast<SHORT>(remembered));
}

// --- Reservation ------------------------------------------------------------------

void MainWindow::ReserveScannerCore() {
  // An existing reservation is given up before a new one is made. Errors go to the caller, so
  // m_Reserved turns true only once kReserve has succeeded. The pointer is then still the
  // hourglass, and ReserveScanner restores it on both of its error paths.
  SetMousePointer(vbHourglass);
  if (ZScan1.GetBool(ids::zscan::DeviceReserved)) ZScan1.PutShort(ids::zscan::Action, ids::zscan::kUnreserve);
  ZScan1.PutShort(ids::zscan::Action, ids::zscan::kReserve);
  m_Reserved = true;
  SetMousePointer(vbDefault);
}

// The second attempt after a failed reservation, with a reset between release and reserve. It
// reports its own failure and does not throw, so a caller learns the outcome from m_Reserved.
void MainWindow::ResetAndReserveScanner() {
  try {
    SetMousePointer(vbHourglass);
    if (ZScan1.GetBool(ids::zscan::DeviceReserved)) ZScan1.PutShort(ids::zscan::Action, ids::zscan::kUnreserve);
    ZScan1.PutShort(ids::zscan::Action, ids::zscan::kReset);
    ZScan1.PutShort(ids::zscan::Action, ids::zscan::kReserve);
    m_Reserved = true;
  } catch (...) {
    const VbError e = CurrentError();
    // Restored before the message box, so the user does not answer it under an hourglass.
    SetMousePointer(vbDefault);
    MsgBox(std::string("Unable to communicate with the scanner: ") + kCrLf + e.Description + kCrLf +
               "Common causes for this problem include: " + kCrLf + "Bad cable connection and scanner power off.",
           MB_OK, "Scanner Error");
    m_Reserved = false;
  }
  SetMousePointer(vbDefault);
}

void MainWindow::ReserveScanner() {
  try {
    ReserveScannerCore();
  } catch (...) {
    const VbError e = CurrentError();
    // This error number is final: no reset is tried and no message is shown, only m_Reserved is
    // cleared. Any other error is taken to ResetAndReserveScanner.
    if (e.Number == kErrReserveFail) {
      m_Reserved = false;
      SetMousePointer(vbDefault);
      return;
    }
    ResetAndReserveScanner();
  }
}

// --- Client poll ------------------------------------------------------------------

void MainWindow::StartClientPoll() {
  // With this flag set the timer is never enabled here, so PollTick is not started.
  if (m_NoClientPoll) return;
  tmrPollClient.SetInterval(10000);
  tmrPollClient.SetEnabled(true);
}

void MainWindow::StopClientPoll() {
  tmrPollClient.SetInterval(10000);
  tmrPollClient.SetEnabled(false);
}

void MainWindow::PollTick() {
  try {
    // Without a back reference there is no client to ask. A ping that throws is not counted as a
    // dead client: the catch below leaves the timer running and the next tick asks again.
    if (m_InterfaceBackRef == nullptr || m_InterfaceBackRef->PingClient()) return;
    // The timer must stop before the message box, whose modal loop still dispatches timer
    // messages; another tick could otherwise open a second box over the first.
    StopClientPoll();
    MsgBox(std::string("It appears that the TWAIN application has") + kCrLf +
               "stopped responding.  The Zivra Relay server" + kCrLf + "will abort when you press OK.",
           MB_ICONERROR, "Application Error");
    App::End();
  } catch (...) {
    // A failing tick is ignored.
  }
}

}  // namespace relay
