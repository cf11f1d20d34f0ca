// The front and back side controls of the window's dual display: the
// option buttons and View menu items, and the preview files shown there.

#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "window/main_window.h"

namespace relay {

using namespace zwin::forms;
namespace zscan = ids::zscan;
namespace zdd = ids::zdualdisplay;

// The back side is there only for a duplex scan; a side without a preview
// file cannot be chosen with its option button.
void MainWindow::UpdateSideControls(bool front) {
  optFrontSide.SetEnabled(true);
  mnuFrontSide->Enabled = true;
  const bool back = ZScan1.GetBool(zscan::ScanDuplexCap) && ZScan1.GetBool(zscan::ScanDuplex);
  optBackSide.SetEnabled(back);
  mnuBackSide->Enabled = back;
  const bool show_front = !back || front;
  mnuFrontSide->Checked = show_front;
  mnuBackSide->Checked = !show_front;
  if (show_front) {
    optFrontSide.SetValue(true);
  } else {
    optBackSide.SetValue(true);
  }
  if (Module().LastFrontFile.empty()) optFrontSide.SetEnabled(false);
  if (Module().LastBackFile.empty()) optBackSide.SetEnabled(false);
}

void MainWindow::optFrontSide_Click() {
  if (Busy()) return;
  UpdateSideControls(true);
  ZDualDisplay1.PutLong(zdd::SideShowing, 0);
  ZDualDisplay1.Call(zdd::UpdateDisplayControls);
}

void MainWindow::optBackSide_Click() {
  if (Busy()) return;
  UpdateSideControls(false);
  ZDualDisplay1.PutLong(zdd::SideShowing, 1);
  ZDualDisplay1.Call(zdd::UpdateDisplayControls);
}

void MainWindow::mnuFrontSide_Click() {
  if (Busy()) return;
  mnuFrontSide->Checked = true;
  mnuBackSide->Checked = false;
  optFrontSide.SetValue(true);  // acts as its click when it was off
  optBackSide.SetValue(false);
  UpdateSideControls(true);
}

void MainWindow::mnuBackSide_Click() {
  if (Busy()) return;
  UpdateSideControls(false);
}

// A remembered preview file that is gone or unreadable is named to the
// operator and passed over.
void MainWindow::ShowLastFilesScanned() {
  const auto failed = [this](const std::string& file, const VbError& e) {
    std::string why;
    if (e.Number == kZddFileDoesNotExist) why = "The file used in the Preview window may be missing.";
    if (e.Number == zscan::kErrUnknownFormat) why = "The file used in the Preview window may be corrupt.";
    if (why.empty()) {
      ShowErrorBox("ShowLastFilesScanned Error", e);
      return false;
    }
    MsgBox(why + kCrLf + kCrLf + file + kCrLf + kCrLf + "To correct the situation, Preview another page.", MB_OK,
           "ShowLastFilesScanned Error");
    return true;
  };
  const std::string front = Module().LastFrontFile, back = Module().LastBackFile;
  if (!RunSteps({[&] {
                  if (!front.empty()) ZDualDisplay1.PutString(zdd::FilenameFront, front);
                }},
                [&](const VbError& e) { return failed(front, e); }))
    return;
  RunSteps({[&] {
             if (!back.empty()) ZDualDisplay1.PutString(zdd::FilenameBack, back);
           },
            [this] { ZDualDisplay1.Call(zdd::UpdateDisplayControls); }},
           [&](const VbError& e) { return failed(back, e); });
}

}  // namespace relay
