// The scan control's events during a scan of the window: the stop dialog
// of a batch, the page limit, the preview files, each page announced to
// the data source through the server object, the scan's errors and its
// end.

#include "com/server_object.h"
#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "window/dialogs.h"
#include "window/main_window.h"

namespace relay {

using namespace zwin::forms;
namespace zscan = ids::zscan;

namespace {

// The name under which the page result collection publishes each page.
constexpr const char* kPageMapping = "ZIVRAXXX";
constexpr const char* kNonUiError = "Non-UI Error";
// Passes of the message loop each Idle event lets run.
constexpr int kIdlePasses = 6;

void DoEvents() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

void MainWindow::CloseStopDialog() {
  if (StopDialog != nullptr) {
    StopDialog->Hide();
    StopDialog->Unload();
  }
  m_StopDialogShown = false;
}

void MainWindow::ZScan1_BatchStart() {
  try {
    if (m_Preview) {
      m_PreviewFrontNext = true;
      return;
    }
    if (ZScan1.GetLong(zscan::DeviceMethod) != zscan::kBatch) return;
    if (StopDialog == nullptr) StopDialog = std::make_unique<frmStopScan>();
    StopDialog->SetZScanRef(ZScan1.object());
    StopDialog->Show(vbModeless);
    m_StopDialogShown = true;
  } catch (...) {
    FailureBox("Error in Zscan1_BatchStart", CurrentError());
  }
}

// With a limit of N pages, the start of page N + 1 asks the scanner to stop.
void MainWindow::ZScan1_PageStart() {
  try {
    if (m_Preview) return;
    if (m_PagesStarted == m_PageLimit) {
      ZScan1.PutShort(zscan::Action, zscan::kStop);
    } else {
      ++m_PagesStarted;
    }
  } catch (...) {
    FailureBox("Error in Zscan1_PageStart", CurrentError());
  }
}

std::string MainWindow::PreviewFileName(const char* stem) {
  return AddBackslash(Module().InstallDirectory) + stem + "." + ZScan1.GetString(zscan::IOStgFltExt);
}

// A preview's pages alternate front, back, front ...
void MainWindow::StorePreviewPage(bool front) {
  std::string& file = front ? Module().LastFrontFile : Module().LastBackFile;
  file = PreviewFileName(front ? "LASTFRNT" : "LASTBACK");
  WriteRelayIni(front ? "LastFrontPageScanned" : "LastBackPageScanned", file);
  ZScan1.PutString(zscan::PEFileName, file);
}

void MainWindow::ZScan1_PageEnd() {
  try {
    if (!m_Preview) {
      // The page reaches the data source through the page result collection.
      ZScan1.PutString(zscan::PEFileName, "");
      return;
    }
    const bool front = m_PreviewFrontNext;
    m_PreviewFrontNext = !front;
    StorePreviewPage(front);
  } catch (...) {
    FailureBox("Error in Zscan1_PageEnd", CurrentError());
  }
}

// The page is in the mapping: the data source takes it during the
// announcement, then the result goes. A page refused, or not taken by a
// client that is gone, stops the batch.
void MainWindow::ZScan1_PageDone() {
  if (m_Preview) return;
  LONG status = 0;
  RunSteps({[this] { m_PageDelivered = true; },
            [&] { status = Server().NotifyScanCompleted(kPageMapping); },
            [this] { ZJobResultCol1.CallLong(ids::zjobresultcol::Remove, 1); },
            [&] {
              if (status != 0) ZScan1.PutShort(zscan::Action, zscan::kStop);
            },
            [&] {
              if (status != 0) Server().NotifyScanCancelled();
            }},
           [this](const VbError& e) {
             FailureBox("Error in Zscan1_PageDone", e);
             return true;
           });
}

void MainWindow::ZScan1_Error(SHORT nError, const std::string& strError) {
  try {
    m_ScanError = nError;
    if (ZScan1.GetLong(zscan::DeviceMethod) == zscan::kBatch && !m_Preview && m_StopDialogShown) CloseStopDialog();
    if (!Visible() && !m_PageDelivered) Server().NotifyScanCompleted(kNonUiError);
    if (nError != zscan::kErrNoPaper) {
      ShowMessage(std::string("Zscan1_Error") + kCrLf + strError, MB_OK, kErrorTitle);
    } else if (!m_PageDelivered) {
      ShowMessage("Please check that there's paper in the scanner.", MB_OK, kErrorTitle);
    }
    SetMousePointer(m_SavedPointer);
    cmdClose.SetEnabled(true);
    mnuClose->Enabled = true;
  } catch (...) {
    const VbError e = CurrentError();
    SetMousePointer(m_SavedPointer);
    FailureBox("Error in Zscan1_Error", e);
  }
}

// Lets the stop dialog and the window react while the scanner works.
void MainWindow::ZScan1_Idle() {
  if (m_BatchMode && StopDialog != nullptr && StopDialog->Visible()) SetForegroundWindow(StopDialog->hwnd());
  for (int i = 0; i < kIdlePasses; ++i) DoEvents();
}

// The end of the scan: the data source hears that the session's scan is
// over (when a page went), a preview gives back its picking switches and
// shows its files, a batch closes its stop dialog. A scan without the
// window that ends with no page and no error (stopped before its first
// sheet, as a count of 0 pages does) is a failed scan for the client as
// well: without word of it, the client would wait for a page forever.
void MainWindow::ZScan1_BatchEnd() {
  const bool preview = m_Preview;
  RunSteps(
      {[this] {
         if (m_PageDelivered) {
           Server().NotifyScanCancelled();
         } else {
           SetMousePointer(vbDefault);
         }
       },
       [&] {
         if (!preview && !Visible() && !m_PageDelivered && m_ScanError == 0) Server().NotifyScanCompleted(kNonUiError);
       },
       [&] {
         if (!preview) return;
         ZScan1.PutShort(zscan::ScanSideMode, 0);
         ZScan1.PutBool(zscan::DevicePickingRect, m_SavedPickFront);
         ZScan1.PutShort(zscan::ScanSideMode, 1);
         ZScan1.PutBool(zscan::DevicePickingRect, m_SavedPickBack);
       },
       [&] {
         if (preview) ZJobResultCol1.PutBool(ids::zjobresultcol::PreviewMode, false);
       },
       [&] {
         if (preview) ZDualDisplay1.CallBool(ids::zdualdisplay::SetDisplayCtl, false);
       },
       [&] {
         if (preview) UpdateSideControls(optFrontSide.Value());
       },
       [&] {
         if (preview && !Module().LastFrontFile.empty())
           ZDualDisplay1.PutString(ids::zdualdisplay::FilenameFront, Module().LastFrontFile);
       },
       [&] {
         if (preview && !Module().LastBackFile.empty())
           ZDualDisplay1.PutString(ids::zdualdisplay::FilenameBack, Module().LastBackFile);
       },
       [&] {
         if (!preview && ZScan1.GetLong(zscan::DeviceMethod) == zscan::kBatch && m_StopDialogShown) CloseStopDialog();
       },
       [this] { SetMousePointer(m_SavedPointer); }},
      [this](const VbError& e) { return BatchEndFailure(e); });
}

// A preview file the dual display cannot find is passed over; any other
// failure ends the handler.
bool MainWindow::BatchEndFailure(const VbError& e) {
  if (e.Number == kZddFileDoesNotExist) return true;
  SetMousePointer(m_SavedPointer);
  ShowErrorBox("Error in Relay_Server", e);
  return false;
}

}  // namespace relay
