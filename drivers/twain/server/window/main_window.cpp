// The scanning window: its layout, menus, loading, start-up and unloading.

#include "window/main_window.h"

#include "com/message_filter.h"
#include "controls/hosted_ids.h"
#include "relay/server.h"
#include "settings/ini_file.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "window/dialogs.h"

namespace relay {

using namespace zwin::forms;

namespace {

// Builds the scanning window, wires its menus, buttons and hosted controls to the window's
// commands, and handles its start-up, activation and unloading. The constructor lays out the form,
// then creates the host and its controls, and connects events last because they attach to controls
// the host already sites. InitializeWindow is a separate later step: it finds the INI file,
// selects the scan source and raises an error if there is none. From then on each activation
// either starts the client poll or, during a batch, brings back the stop dialog. Several commands
// pass through Guarded, which asks the scan control whether it is busy.
constexpr int kPollInterval = 10000;

}  // namespace

MainWindow::MainWindow(HostFactory make_host)
    : Form("Zivra Torrent TWAIN Data Source", 7455, 5415, vbFixedDialog), make_host_(std::move(make_host)) {
  // Without WS_SYSMENU the caption has no system menu and no close box, which leaves the Close
  // button and the Close menu item as the window's own ways to end a session.
  SetWindowLongA(hwnd(), GWL_STYLE, GetWindowLongA(hwnd(), GWL_STYLE) & ~static_cast<LONG>(WS_SYSMENU));
  SetIcon(ProgramIcon());
  SetMousePointer(vbHourglass);
  BuildMenus();
  PlaceControls();
  // The host has to exist before HostControls asks it for controls, and the controls before
  // ConnectEvents looks up their sites.
  host_ = make_host_();
  HostControls();
  ConnectEvents();
  OnLoad = [this] {
    SetMousePointer(vbHourglass);
    SetBusyNoticeTexts({"OleRequestPending", "Request pending in Relay_Server"},
                       {"Ole Server Busy", "Ole Server Busy in Relay_Server"});
  };
  // The count goes up before the work is done, so ShowActivated can tell whether Show already
  // caused an activation.
  OnActivate = [this] {
    ++activations_;
    ActivateWindow();
  };
  OnKeyDown = [this](int& key, int shift) { KeyDown(key, shift); };
  OnUnload = [this](int&) { UnloadWindow(); };
}

// Covers a window destroyed without having been unloaded; UnloadWindow makes the same call on the
// usual path.
MainWindow::~MainWindow() { CancelScanStart(); }

void MainWindow::PlaceControls() {
  fraPresets.Move(120, 120, 3720, 3735);
  cmdSaveGroup.Move(864, 3120, 1930, 495);
  // The timer stays off while the window is being built; ActivateWindow is where polling is asked
  // for.
  tmrPollClient.SetEnabled(false);
  tmrPollClient.SetInterval(kPollInterval);
  tmrPollClient.OnTimer = [this] { PollTick(); };
  fraScan.Move(120, 3840, 3720, 1515);
  cmdScanBatch.Move(216, 240, 1575, 495);
  cmdOK.Move(1920, 240, 1575, 495);
  cmdOK.Default = true;
  cmdClose.Move(216, 864, 1575, 495);
  cmdClose.Cancel = true;
  cmdPrescan.Move(1920, 864, 1575, 495);
  fraViewer.Move(3960, 120, 3380, 5235);
  optFrontSide.Move(1080, 4392, 1335, 252);
  optBackSide.Move(1080, 4800, 1092, 252);
  Line1.SetPoints(0, 0, 9840, 0);

  cmdScanBatch.OnClick = [this] { ScanBatch(); };
  cmdOK.OnClick = [this] { ScanSingle(); };
  cmdClose.OnClick = [this] { CloseSession(); };
  cmdPrescan.OnClick = [this] { Preview(); };
  cmdSaveGroup.OnClick = Guarded([this] { SaveCurrentPreset(); });
  optFrontSide.OnClick = [this] { optFrontSide_Click(); };
  optBackSide.OnClick = [this] { optBackSide_Click(); };
}

// The events of the hosted controls, where the host sites them. An error a
// handler does not catch itself (GroupChanged, Idle) is shown and goes no
// further: it must not unwind into the control that fired the event.
void MainWindow::ConnectEvents() {
  using zwin::forms::ControlEvent;
  const auto on = [this](OleControl* control, const char* event, std::function<void(const ControlEvent&)> handler) {
    control->On(event, [this, handler = std::move(handler)](const ControlEvent& e) {
      try {
        handler(e);
      } catch (...) {
        ShowErrorBox(kErrorTitle, CurrentError());
      }
    });
  };
  // A control the host does not site is passed over, and the events of the others are still
  // connected.
  if (OleControl* scan = host_->Site("ZScan1")) {
    on(scan, "BatchStart", [this](const ControlEvent&) { ZScan1_BatchStart(); });
    on(scan, "PageStart", [this](const ControlEvent&) { ZScan1_PageStart(); });
    on(scan, "PageEnd", [this](const ControlEvent&) { ZScan1_PageEnd(); });
    on(scan, "PageDone", [this](const ControlEvent&) { ZScan1_PageDone(); });
    on(scan, "Error", [this](const ControlEvent& e) {
      VARIANT number, text;
      VariantInit(&number);
      VariantInit(&text);
      // With fewer than two arguments both variants stay empty; an empty variant converts to 0 and
      // to an empty string, so the handler still runs with those values.
      if (e.args.size() >= 2) {
        // VariantCopyInd follows by-reference arguments and makes copies of its own, so the
        // VariantClear calls below release these copies and leave the event's arguments alone.
        VariantCopyInd(&number, &e.args[0]);
        VariantCopyInd(&text, &e.args[1]);
      }
      // Both conversions must succeed or neither value is used. A number outside -32768 to 32767,
      // such as 40000, does not fit VT_I2, and the handler then gets 0 and an empty text.
      const bool typed = SUCCEEDED(VariantChangeType(&number, &number, 0, VT_I2)) &&
                         SUCCEEDED(VariantChangeType(&text, &text, 0, VT_BSTR));
      ZScan1_Error(typed ? number.iVal : 0, typed ? zwin::com::ansi_from_bstr(text.bstrVal) : "");
      VariantClear(&number);
      VariantClear(&text);
    });
    on(scan, "Idle", [this](const ControlEvent&) { ZScan1_Idle(); });
    on(scan, "BatchEnd", [this](const ControlEvent&) { ZScan1_BatchEnd(); });
  }
  if (OleControl* presets = host_->Site("ZSettings1")) {
    on(presets, "SettingsChanged", [this](const ControlEvent&) { ZSettings1_SettingsChanged(); });
    on(presets, "PromptForSave", [this](const ControlEvent&) { ZSetPromptSave(); });
    on(presets, "SettingsReadOnly", [this](const ControlEvent&) { ZSettings1_SettingsReadOnly(); });
    on(presets, "ReadINIError", [this](const ControlEvent&) { ZSettings1_ReadINIError(); });
    on(presets, "GroupChanged", [this](const ControlEvent&) { ZSettings1_GroupChanged(); });
    on(presets, "RightMouseButtonUpOnItem", [this](const ControlEvent&) { ZSettings1_RightMouseButtonUp(); });
    on(presets, "RightMouseButtonUpOffItem", [this](const ControlEvent&) { ZSettings1_RightMouseButtonUp(); });
  }
  if (OleControl* display = host_->Site("ZDualDisplay1")) {
    on(display, "PickFrontChange", [this](const ControlEvent&) { ZDualDisplay1_PickChange(true); });
    on(display, "PickBackChange", [this](const ControlEvent&) { ZDualDisplay1_PickChange(false); });
  }
}

// The names passed here are the ones ConnectEvents gives to Site, so a control renamed in one
// place must be renamed in the other or its events are no longer connected.
void MainWindow::HostControls() {
  ZSettings1 = ControlRef(host_->Create(fraPresets, "ZSettings1", kZSettingsProgID, 120, 240, 3492, 2772, true));
  ZDualDisplay1 =
      ControlRef(host_->Create(fraViewer, "ZDualDisplay1", kZDualDisplayProgID, 120, 240, 3132, 3972, true));
  ZJobResultCol1 =
      ControlRef(host_->Create(*this, "ZJobResultCol1", kZJobResultColProgID, 3840, 3960, 132, 492, false));
  ZScan1 = ControlRef(host_->Create(*this, "ZScan1", kZScanProgID, 0, 0, 480, 480, false));
  ZImgp1 = ControlRef(host_->Create(*this, "ZImgp1", kZImgpProgID, 0, 0, 480, 480, false));
}

void MainWindow::BuildMenus() {
  struct Item {
    const char* menu;
    const char* name;
    const char* caption;
    int key;
    int shift;
  };
  Menu& scan = AddMenu("mnuScan", "S&can");
  scan.Add("mnuScanBatch", -1, "Scan &Batch").OnClick = Guarded([this] { ScanBatch(); });
  scan.Add("mnuScanSingle", -1, "&Scan Single").OnClick = Guarded([this] { ScanSingle(); });
  scan.Add("mnuPreview", -1, "Previe&w").OnClick = [this] { Preview(); };
  mnuClose = &scan.Add("mnuClose", -1, "&Close");
  mnuClose->OnClick = [this] { CloseSession(); };

  Menu& properties = AddMenu("mnuProperties", "&Properties");
  MenuItem& scanner = properties.Add("mnuScanner", -1, "&Scanner...");
  scanner.SetShortcut('S', vbCtrlMask);
  scanner.OnClick = Guarded([this] { ShowScannerProperties(); });
  MenuItem& image = properties.Add("mnuImage", -1, "&Image Processing...");
  image.SetShortcut('I', vbCtrlMask);
  image.OnClick = Guarded([this] { ShowImageProcessing(); });

  Menu& group = AddMenu("mnuGroup", "P&resets");
  const Item preset_items[] = {{"mnuGroup", "mnuAddCopyGroup", "&Add/Copy Preset...", 'A', vbCtrlMask},
                               {"mnuGroup", "mnuRemoveGroup", "&Remove Preset...", 'R', vbCtrlMask},
                               {"mnuGroup", "mnuSaveGroup", "Sa&ve Current Preset", 'V', vbCtrlMask},
                               {"mnuGroup", "mnuRename", "Re&name Preset", 'N', vbCtrlMask},
                               {"mnuGroup", "mnuLine", "-", 0, 0},
                               {"mnuGroup", "mnuArrange", "A&uto Arrange Icons", 0, 0}};
  // The items are made first and given their commands by name afterwards; the separator gets no
  // command.
  for (const Item& i : preset_items) group.Add(i.name, -1, i.caption).SetShortcut(i.key, i.shift);
  const std::pair<const char*, std::function<void()>> preset_commands[] = {
      {"mnuAddCopyGroup", [this] { AddCopyPreset(); }}, {"mnuRemoveGroup", [this] { RemovePreset(); }},
      {"mnuSaveGroup", [this] { SaveCurrentPreset(); }}, {"mnuRename", [this] { RenamePreset(); }},
      {"mnuArrange", [this] { AutoArrangeIcons(); }}};
  // The item found is dereferenced at once, so every name in preset_commands must also stand in
  // preset_items.
  for (const auto& [name, command] : preset_commands) group.Item(name)->OnClick = Guarded(command);
  // These pointers are kept because the items change after the menus are built: InitializeGUI
  // disables the save item, for example, and UpdateSideControls ticks and enables the two side
  // items.
  mnuGroup = &group;
  mnuAddCopyGroup = group.Item("mnuAddCopyGroup");
  mnuRemoveGroup = group.Item("mnuRemoveGroup");
  mnuSaveGroup = group.Item("mnuSaveGroup");

  Menu& viewer = AddMenu("mnuViewer", "&Viewer");
  mnuFrontSide = &viewer.Add("mnuFrontSide", -1, "&Front Side");
  mnuFrontSide->SetShortcut('F', vbCtrlMask);
  mnuFrontSide->Checked = true;
  mnuFrontSide->OnClick = [this] { mnuFrontSide_Click(); };
  mnuBackSide = &viewer.Add("mnuBackSide", -1, "&Back Side");
  mnuBackSide->SetShortcut('B', vbCtrlMask);
  mnuBackSide->OnClick = [this] { mnuBackSide_Click(); };

  Menu& help = AddMenu("mnuHelp", "&Help");
  MenuItem& help_file = help.Add("mnuHelpFile", -1, "Help");
  help_file.SetShortcut(VK_F1);
  help_file.OnClick = [this] { ShowHelp(); };
  help.Add("mnuBar", -1, "-");
  help.Add("mnuAbout", -1, "&About Zivra Relay...").OnClick = Guarded([this] { ShowAbout(); });
  help.Add("mnuAboutHardware", -1, "About &Hardware...").OnClick = Guarded([this] { ShowAboutHardware(); });
}

// Busy is asked at each click, not when the command is wired, so one wrapper serves for the
// window's whole life. It captures the window and must not outlive it.
std::function<void()> MainWindow::Guarded(std::function<void()> command) {
  return [this, command = std::move(command)] {
    if (!Busy()) command();
  };
}

// A control that cannot be read counts as not busy, so a failing read does not lock the operator
// out of the guarded commands.
bool MainWindow::Busy() {
  try {
    return ZScan1.GetBool(ids::zscan::DeviceBusy);
  } catch (...) {
    return false;
  }
}

void MainWindow::ShowActivated() {
  // If the count is 3 before Show and 4 after it, the activation has already run. If it is still 3
  // and the window is visible, OnActivate is called here, so the work is done once either way.
  const int before = activations_;
  Show(vbModeless);
  if (activations_ == before && Visible()) OnActivate();
}

// --- Start-up -----------------------------------------------------------------

void MainWindow::InitializeWindow() {
  m_StopDialogShown = false;
  KeyPreview = true;
  m_PageDelivered = false;
  LocateIniFile();
  ReadInstallDir();
  // This raises when there is no usable source. InitializeGUI is then not reached and the error
  // goes to the caller, whereas LocateIniFile shows its own failure and lets start-up go on.
  TrySetToDefaultSource();
  InitializeGUI();
}

void MainWindow::LocateIniFile() {
  try {
    char directory[261] = {};
    const UINT n = GetWindowsDirectoryA(directory, 260);
    if (n == 0) Raise(Z_ERROR_GETWINDOWSDIRECTORYERROR, "Call To WINAPI function GetWindowsDirectory failed");
    // When the buffer is too small, GetWindowsDirectoryA returns the size it needs instead of the
    // length written, so the length is capped at 260 to stay inside the buffer. For C:\Windows n
    // is 10 and the path becomes C:\Windows\Relay.INI.
    Module().IniFilePath = AddBackslash(std::string(directory, std::min<UINT>(n, 260))) + "Relay.INI";
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error = " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK, kErrorTitle);
  }
}

void MainWindow::TrySetToDefaultSource() {
  bool scanner = false;
  try {
    ZScan1.PutString(ids::zscan::DeviceAlias, "TWAIN SOURCE");
    // The alias must be set before ActiveDevice is read, since the value is the test of that
    // choice. A nonzero value and a failing call are treated alike.
    scanner = ZScan1.GetLong(ids::zscan::ActiveDevice) == 0;
  } catch (...) {
    scanner = false;
  }
  if (!scanner) {
    ShowMessage(std::string("You must have a scan source called \"TWAIN SOURCE\"") + kCrLf +
                    " configured within the ZSM Control Panel.",
                MB_OK, kErrorTitle);
    // Raised after the operator has closed the message, so that the caller also learns that
    // start-up failed.
    Raise(1, "No TWAIN SOURCE");
  }
}

void MainWindow::InitializeGUI() {
  try {
    // The button and the menu item lead to the same command, so their enabled states have to be
    // changed together.
    cmdSaveGroup.SetEnabled(false);
    mnuSaveGroup->Enabled = false;
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox(std::string("Error in InitializeGUI") + kCrLf + e.Description, MB_OK, kErrorTitle);
  }
}

void MainWindow::ActivateWindow() {
  try {
    tmrPollClient.SetInterval(kPollInterval);
    // All three conditions must hold; otherwise the poll is started. The method is tested first,
    // so DeviceBusy is read only when it is 1.
    if (ZScan1.GetLong(ids::zscan::DeviceMethod) == 1 && ZScan1.GetBool(ids::zscan::DeviceBusy) && m_StopDialogShown) {
      StopClientPoll();
      // The dialog is made once and then reused, but its reference to the scan control is set
      // again before each showing.
      if (StopDialog == nullptr) StopDialog = std::make_unique<frmStopScan>();
      StopDialog->SetZScanRef(ZScan1.object());
      StopDialog->Show(vbModeless);
    } else {
      StartClientPoll();
    }
  } catch (...) {
    // Activation has no handler of its own: a failing control read leaves
    // the poll as it was.
  }
}

void MainWindow::UnloadWindow() {
  // Done first, so that a scan still waiting to start cannot begin while the window is being
  // unloaded.
  CancelScanStart();
  try {
    // A failed write is shown to the operator and goes no further, so it does not stop the unload.
    WriteRelayIni("ZSETTINGS_INI_FILE", Module().PresetsFilePath, "Settings");
    SetMousePointer(vbDefault);
  } catch (...) {
    ShowErrorBox(kErrorTitle, CurrentError());
  }
}

// --- What the server object calls ------------------------------------------------

void MainWindow::SetPageLimit(LONG count) {
  m_PageLimit = count;
  m_PagesStarted = 0;
}


int MainWindow::ShowMessage(const std::string& prompt, UINT buttons, const std::string& title) {
  SetForegroundWindow(hwnd());
  const int answer = MsgBox(prompt, buttons, title);
  // The answer is kept while the window is brought forward a second time, since closing the box
  // may leave another program's window in front.
  SetForegroundWindow(hwnd());
  return answer;
}

// Gives the description without the error number and goes through ShowMessage, so the window comes
// to the foreground; ShowErrorBox shows the number and leaves the foreground as it is.
void MainWindow::FailureBox(const std::string& what, const VbError& error) {
  ShowMessage(what + kCrLf + error.Description, MB_OK, kErrorTitle);
}

void MainWindow::ShowErrorBox(const std::string& title, const VbError& error) {
  MsgBox("Error = " + std::to_string(error.Number) + kCrLf + error.Description, MB_OK, title);
}

// If the read fails, the error passes to the caller and the version stored before is kept.
void MainWindow::ReadViewVersion() { m_ViewVersion = ZDualDisplay1.GetString(ids::zdualdisplay::ZViewVersion); }

}  // namespace relay
