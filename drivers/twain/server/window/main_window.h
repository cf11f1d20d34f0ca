#pragma once
// frmMainGUI, the scanning window: the hosted scan, image-processing,
// presets, dual-display and page-result controls, the scan buttons, the
// menus, start-up, the scanner reservation, the client poll and the
// property, help and about commands.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_host.h"
#include "controls/control_ref.h"
#include "shared/vb_error.h"
#include "win/forms.h"

namespace relay {

class RelayServer;
class frmStopScan;

class MainWindow : public zwin::forms::Form {
 public:
  using HostFactory = std::function<std::unique_ptr<ControlHost>()>;
  // `make_host` gives the window, and each image-processing dialog, its
  // hosted controls.
  explicit MainWindow(HostFactory make_host);
  ~MainWindow() override;

  // --- Called by the server object --------------------------------------------
  void InitializeWindow();
  void SetPageLimit(LONG count);
  void ReserveScanner();
  bool IsScannerReserved() const { return m_Reserved; }
  void SetNoClientPoll(bool flag) { m_NoClientPoll = flag; }
  void StartClientPoll();
  void StopClientPoll();
  // The scan flow (scan_flow.cpp): a batch or single scan with the current
  // preset, the scan itself, the preview and Close.
  void ScanBatch();
  void ScanSingle();
  // A scan without the window (scan_start.cpp): ScanBatch or ScanSingle from
  // the thread's message loop once the server's call has answered; pending
  // until then, cancelled when the window unloads.
  void StartScanLater(bool batch);
  void StartScanNow(bool batch);
  bool ScanStartPending() const;
  void CancelScanStart();
  void StartScanning(bool batch);
  void Preview();
  void CloseSession();
  // The events of ZScan1 during Action 4 (scan_events.cpp).
  void ZScan1_BatchStart();
  void ZScan1_PageStart();
  void ZScan1_PageEnd();
  void ZScan1_PageDone();
  void ZScan1_Error(SHORT nError, const std::string& strError);
  void ZScan1_Idle();
  void ZScan1_BatchEnd();
  // The front and back side controls (side_controls.cpp).
  void UpdateSideControls(bool front);
  void ShowLastFilesScanned();
  void optFrontSide_Click();
  void optBackSide_Click();
  void mnuFrontSide_Click();
  void mnuBackSide_Click();
  // The presets commands and the presets and dual-display events
  // (presets_commands.cpp).
  void ZSetPromptSave();
  void NotePresetChange();
  void SaveCurrentPreset();
  void AddCopyPreset();
  void RemovePreset();
  void RenamePreset();
  void AutoArrangeIcons();
  void ZSettings1_SettingsChanged();
  void ZSettings1_SettingsReadOnly();
  void ZSettings1_ReadINIError();
  void ZSettings1_GroupChanged();
  void ZSettings1_RightMouseButtonUp();
  void ZDualDisplay1_PickChange(bool front);
  // Brings the window to the foreground around a message box.
  int ShowMessage(const std::string& prompt, UINT buttons, const std::string& title);
  void ShowErrorBox(const std::string& title, const VbError& error);
  void ReadViewVersion();

  // --- Commands ---------------------------------------------------------------
  void ShowScannerProperties();
  void ColorModeViolation();
  void ShowImageProcessing();
  void ShowAbout();
  void ShowAboutHardware();
  void ShowHelp();
  void ClearPickingRect();
  // True while a scan runs: the guarded commands do nothing then.
  bool Busy();
  // Shows the window modeless; its Activate runs as a shown form's does,
  // also when the window was already the active one (a hosted control
  // activated in place may have made it so before it was shown).
  void ShowActivated();

  // --- Members ----------------------------------------------------------------
  RelayServer* m_InterfaceBackRef = nullptr;
  std::string m_FileName;
  bool m_BatchMode = false, m_Preview = false, m_PreviewFrontNext = false;
  LONG m_ScanError = 0;
  bool m_PageDelivered = false;
  bool m_SavedPickFront = false, m_SavedPickBack = false;
  std::string m_ViewVersion;
  bool m_Reserved = false;
  bool m_StopDialogShown = false;
  SHORT m_SavedPointer = 0;
  bool m_NoClientPoll = false;
  LONG m_PageLimit = 0, m_PagesStarted = 0;

  // --- Controls ---------------------------------------------------------------
  zwin::forms::Frame fraPresets{*this, "fraPresets", "Presets"};
  zwin::forms::CommandButton cmdSaveGroup{fraPresets, "cmdSaveGroup", "Sa&ve Current Preset"};
  zwin::forms::Timer tmrPollClient{fraPresets, "tmrPollClient"};
  zwin::forms::Frame fraScan{*this, "fraScan", ""};
  zwin::forms::CommandButton cmdScanBatch{fraScan, "cmdScanBatch", "Scan &Batch"};
  zwin::forms::CommandButton cmdOK{fraScan, "cmdOK", "&Scan Single"};
  zwin::forms::CommandButton cmdClose{fraScan, "cmdClose", "Close"};
  zwin::forms::CommandButton cmdPrescan{fraScan, "cmdPrescan", "Previe&w"};
  zwin::forms::Frame fraViewer{*this, "fraViewer", "Document Viewer"};
  zwin::forms::OptionButton optFrontSide{fraViewer, "optFrontSide", "Front Side"};
  zwin::forms::OptionButton optBackSide{fraViewer, "optBackSide", "Back Side"};
  zwin::forms::LineShape Line1{*this, "Line1"};
  ControlRef ZScan1, ZImgp1, ZSettings1, ZDualDisplay1, ZJobResultCol1;
  ControlHost& host() { return *host_; }

  zwin::forms::Menu* mnuGroup = nullptr;
  zwin::forms::MenuItem* mnuAddCopyGroup = nullptr;
  zwin::forms::MenuItem* mnuClose = nullptr;
  zwin::forms::MenuItem* mnuRemoveGroup = nullptr;
  zwin::forms::MenuItem* mnuSaveGroup = nullptr;
  zwin::forms::MenuItem* mnuFrontSide = nullptr;
  zwin::forms::MenuItem* mnuBackSide = nullptr;

 private:
  void PlaceControls();
  void HostControls();
  void BuildMenus();
  void LocateIniFile();
  void TrySetToDefaultSource();
  void InitializeGUI();
  void ReserveScannerCore();
  void ResetAndReserveScanner();
  void PollTick();
  void ActivateWindow();
  void KeyDown(int& key, int shift);
  void UnloadWindow();
  void ConnectEvents();
  // ScanBatch and ScanSingle: their failures differ.
  void ScanCommand(bool batch);
  // The server object, or error 91 when the window has none.
  RelayServer& Server();
  // The preview file of a side: "<InstallDir>\<stem>.<storage extension>".
  std::string PreviewFileName(const char* stem);
  void StorePreviewPage(bool front);
  void CloseStopDialog();
  bool BatchEndFailure(const VbError& error);
  // A box with `what`, CR LF and the error's text, under the window's
  // error title.
  void FailureBox(const std::string& what, const VbError& error);
  // Runs a command unless a scan is running.
  std::function<void()> Guarded(std::function<void()> command);

  int activations_ = 0;
  HostFactory make_host_;
  std::unique_ptr<ControlHost> host_;  // after the frames: its controls go first

 public:
  // The batch's stop dialog (made by the scan flow; shown again when the
  // window is activated during a batch).
  std::unique_ptr<frmStopScan> StopDialog;
};

// The version the About box shows.
inline constexpr const char* kRelayVersion = "V1.62.05";

}  // namespace relay
