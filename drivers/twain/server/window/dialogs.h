#pragma once
// The server's six dialogs: the scanner-change notice, the image-processing
// properties, the batch stop button, the bad-triplet notice, the About box
// and the prompt before a scan without user interface.

#include <functional>
#include <memory>
#include <string>

#include "controls/control_ref.h"
#include "win/forms.h"

namespace relay {

class ControlHost;
class MainWindow;

// Shows a dialog modally. Tests set the hook: it receives the dialog shown
// modeless and acts on it as a person would; the call then waits until the
// dialog is hidden.
using ModalHook = std::function<void(zwin::forms::Form&)>;
void SetModalHook(ModalHook hook);
// Shows a form modally and answers true once it is closed. When nobody can
// answer it (ModalCanBeAnswered) it is not shown and false is answered at
// once, instead of waiting for ever: the caller goes on with the dialog's
// default answer (its OK, or what it would have chosen untouched), and a
// line on the log (standard error) says so.
bool ShowModal(zwin::forms::Form& form);
// Whether a modal dialog can be answered: someone can see it on a display,
// or a test's hook acts on it.
bool ModalCanBeAnswered();

// Centres a form on the screen.
void CentreOnScreen(zwin::forms::Form& form);

class frmScannerSwitch : public zwin::forms::Form {
 public:
  frmScannerSwitch();
  void SetScannerNames(const std::string& previous, const std::string& current);

  zwin::forms::Label lblConst1{*this, "lblConst1", ""};
  zwin::forms::Label lblConst2{*this, "lblConst2", "Previous scanner:\r\nNew scanner: "};
  zwin::forms::Label lblOldNew{*this, "lblOldNew", ""};
  zwin::forms::Label lblBoth1{*this, "lblBoth1", ""};
  zwin::forms::CommandButton cmdOK{*this, "cmdOK", "&Ok"};

 private:
  void Activate();
  std::string m_PreviousScanner, m_NewScanner;
};

class frmIPProps : public zwin::forms::Form {
 public:
  // The tabbed dialog is made by `host` (the dialog keeps it); `window` is
  // the scanning window whose presets control the OK button reads.
  frmIPProps(std::unique_ptr<ControlHost> host, MainWindow& window);
  ~frmIPProps() override;
  ControlRef IZTabbedDialog1;
  zwin::forms::CommandButton cmdCancelIPSettings{*this, "cmdCancelIPSettings", "Cancel"};
  zwin::forms::CommandButton cmdOKIPSettings{*this, "cmdOKIPSettings", "OK"};

 private:
  void OkClick();
  MainWindow& window_;
  std::unique_ptr<ControlHost> host_;
};

class frmStopScan : public zwin::forms::Form {
 public:
  frmStopScan();
  void SetZScanRef(IDispatch* InputZScan) { ZScanRef = ControlRef(InputZScan); }
  ControlRef ZScanRef;
  zwin::forms::CommandButton cmdStop{*this, "cmdStop", "Stop"};
};

class frmBadTriplet : public zwin::forms::Form {
 public:
  frmBadTriplet();
  zwin::forms::Label lblBadTripletMessage{*this, "lblBadTripletMessage", "TWAIN Error"};
  zwin::forms::CheckBox chkDontShow{*this, "chkDontShow", "&Don't show me these messages anymore"};
  zwin::forms::CommandButton cmdBadTripletOK{*this, "cmdBadTripletOK", "&Ok"};
};

class frmAbout : public zwin::forms::Form {
 public:
  frmAbout();
  zwin::forms::Image imgHeader{*this, "imgHeader"};
  zwin::forms::Image img1{*this, "img1"};
  zwin::forms::Label lblRelayVersion{*this, "lblRelayVersion", "Relay Version"};
  zwin::forms::Label lblZViewVersion{*this, "lblZViewVersion", "Label1"};
  zwin::forms::Label lblZScanVersion{*this, "lblZScanVersion", "Label1"};
  zwin::forms::Label lblZImgpVersion{*this, "lblZImgpVersion", "Label1"};
  zwin::forms::CommandButton cmdHiddenEscape{*this, "cmdHiddenEscape", "Hidden \"Escape\" button"};
  zwin::forms::CommandButton cmdCloseAbout{*this, "cmdCloseAbout", "&OK"};

 private:
  void LoadForm();
};

class frmNonUI : public zwin::forms::Form {
 public:
  frmNonUI();
  bool BatchChosen() const { return m_BatchChosen; }

  zwin::forms::Label Label1{*this, "Label1",
                            "The application has requested that the images be acquired without showing the Relay "
                            "user interface."};
  zwin::forms::Frame Frame2{*this, "Frame2", "Current Scan Session"};
  zwin::forms::CommandButton cmdScanBatch{Frame2, "cmdScanBatch", "Scan &Batch"};
  zwin::forms::CommandButton cmdOK{Frame2, "cmdOK", "&Scan Single"};
  zwin::forms::Frame Frame1{*this, "Frame1", "Future Scan Sessions"};
  zwin::forms::OptionButton optAlwaysBatch{Frame1, "optAlwaysBatch", "Always scan in batch mode in the future"};
  zwin::forms::OptionButton optAlwaysSingle{Frame1, "optAlwaysSingle", "Always scan a single page in the future"};
  zwin::forms::CheckBox chkDontShow{*this, "chkDontShow", "Don't show this window again"};

 private:
  void ScanSingleClick();
  void ScanBatchClick();
  void WriteChoice(bool batch);
  bool m_BatchChosen = false;
};

// The program's icon, carried by every dialog and the window.
HICON ProgramIcon();

}  // namespace relay
