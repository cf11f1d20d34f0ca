#include "com/server_object.h"

#include <cstdlib>

#include "controls/hosted_ids.h"
#include "settings/ini_file.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "win/ui/picture.h"
#include "window/dialogs.h"
#include "window/wiring.h"

namespace relay {

using namespace zwin::forms;

MainWindow& WindowSlot::Get() {
  if (window_ == nullptr) window_ = std::make_unique<MainWindow>(make_host_);
  if (!window_->Loaded()) window_->Load();
  return *window_;
}

void WindowSlot::Drop() {
  if (window_ != nullptr) dropped_.push_back(std::move(window_));
}

bool WindowSlot::Claim(const RelayServer* object) {
  if (session_ == nullptr) session_ = object;
  return session_ == object;
}

void WindowSlot::Leave(const RelayServer* object) {
  if (session_ == object) session_ = nullptr;
}

// A second client's object leaves the window alone: it neither loads it nor
// becomes its back reference.
RelayServer::RelayServer(WindowSlot& windows) : windows_(windows) {
  if (windows_.Claim(this)) Window().m_InterfaceBackRef = this;
}

RelayServer::~RelayServer() {
  ReleaseCallBack();
  if (MainWindow* w = windows_.Current(); w != nullptr && w->m_InterfaceBackRef == this) w->m_InterfaceBackRef = nullptr;
  windows_.Leave(this);
}

void RelayServer::RequireSession() {
  if (!windows_.Claim(this)) Raise(kErrPermissionDenied, kScannerInUse);
}

MainWindow& RelayServer::Window() {
  RequireSession();
  return windows_.Get();
}

void RelayServer::ReleaseCallBack() {
  if (m_CallBack == nullptr) return;
  IRelayCallBk* held = m_CallBack;
  m_CallBack = nullptr;
  m_ClientGone = false;
  held->Release();
}

// The data source reads the two controls before InitializeForm, a second
// client's too: it gets them (they are only held until its refusal) and is
// refused at InitializeForm, where its error can say why.
IDispatch* RelayServer::m_zscanobject() { return windows_.Get().ZScan1.object(); }
IDispatch* RelayServer::m_ZJobResultsCol() { return windows_.Get().ZJobResultCol1.object(); }
bool RelayServer::UIisShowing() { return Window().Visible(); }
LONG RelayServer::GetHWND() { return static_cast<LONG>(Window().hwnd()); }
void RelayServer::SetPageCount(LONG HowMany) { Window().SetPageLimit(HowMany); }

void RelayServer::Set_Up_COM_Server(IDispatch* IDisp) {
  IRelayCallBk* callback = nullptr;
  if (IDisp == nullptr || FAILED(IDisp->QueryInterface(IID_IRelayCallBk, reinterpret_cast<void**>(&callback))) ||
      callback == nullptr)
    Raise(13, "Type mismatch");
  ReleaseCallBack();
  m_CallBack = callback;
}

// Another client's session holding the window raises kScannerInUse to the
// caller, which shows it: a False answer could not say why the open fails.
bool RelayServer::InitializeForm() {
  if (App::PrevInstance(kProgramTitle)) return false;
  RequireSession();
  try {
    Window().InitializeWindow();
    return true;
  } catch (...) {
    return false;
  }
}

bool RelayServer::ReserveTheScanner() {
  MainWindow& w = Window();
  try {
    w.StopClientPoll();
    w.ReserveScanner();
    const bool reserved = w.IsScannerReserved();
    if (reserved) {
      w.ZScan1.PutShort(ids::zscan::Action, ids::zscan::kGetSettings);
      LoadScannerSettings(w.ZScan1.object(), w.ZImgp1.object());
      const bool enhancement = UpperCase(Module().PresetsFilePath).find("CVN") != std::string::npos;
      w.SetNoClientPoll(enhancement);
      if (enhancement) {
        w.StopClientPoll();
      } else {
        w.StartClientPoll();
      }
    }
    return reserved;
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error = " + std::to_string(e.Number) + kCrLf + e.Description, MB_ICONINFORMATION, "ReserveTheScanner");
    return false;
  }
}

void RelayServer::LoadPresetsFrom(int& step, int& retries) {
  MainWindow& w = Window();
  for (; step <= 8; ++step) {
    switch (step) {
      case 2:
        SetupZSettingsControls(w);
        retries = 0;
        break;
      case 3: w.ZSettings1.PutString(ids::zsettings::INIFile, Module().PresetsFilePath); break;
      case 4:
        SetupZDualDisplayControl(w);
        SetupZJobResultColControl(w);
        break;
      case 5: w.UpdateSideControls(true); break;
      case 6:
        w.mnuRemoveGroup->Enabled = w.ZSettings1.GetLong(ids::zsettings::GroupSelected) != 0;
        Module().PresetsLoading = false;
        break;
      case 7:
        if (w.ZScan1.GetBool(ids::zscan::ScanBackCap)) w.ZScan1.PutBool(ids::zscan::ScanBack, true);
        break;
      case 8: w.ShowLastFilesScanned(); break;
    }
  }
}

void RelayServer::RegeneratePresetsFile() {
  MainWindow& w = Window();
  const std::string path = Module().PresetsFilePath;
  const std::string stem = path.substr(0, path.size() >= 3 ? path.size() - 3 : 0);
  std::string backup;
  for (int n = 1;; ++n) {
    backup = stem + std::to_string(n);
    if (!ZFileExists(backup, 0)) break;
  }
  CopyFileA(path.c_str(), backup.c_str(), TRUE);
  DeleteFileQuietly(path);
  CreatePresetsFile(path, w.ZScan1.object(), w.ZImgp1.object());
  MsgBox(std::string("There has been a problem reading the file") + kCrLf + "\"" + path + "\"." + kCrLf +
             "It has been regenerated with new data." + kCrLf + "This file has been backed up as" + kCrLf + "\"" +
             backup + "\".",
         MB_OK | MB_ICONSTOP, "Error reading presets configuration file");
}

bool RelayServer::SetZSettingsINIFile() {
  RequireSession();
  Module().PresetsLoading = true;
  int step = 2, retries = 0;
  for (;;) {
    try {
      LoadPresetsFrom(step, retries);
      return true;
    } catch (...) {
      if (CurrentError().Number != kZsReadIniError) return false;
    }
    try {
      RegeneratePresetsFile();
    } catch (...) {
      return false;
    }
    if (++retries == 3) {
      Window().ShowMessage(std::string("Severe property error encountered") + kCrLf +
                               "Please contact Zivra technical support.",
                           MB_ICONSTOP, kErrorTitle);
      return false;
    }
  }
}

void RelayServer::ShowUI(const std::string& TempFileName) {
  MainWindow& w = Window();
  try {
    w.m_FileName = TempFileName;
    CentreOnScreen(w);
    w.Move(w.Left(), w.Top(), -1, w.fraViewer.Top() + w.fraViewer.Height() + 680);
    const std::string scanner = w.ZScan1.GetString(ids::zscan::ScanMake) + " " + w.ZScan1.GetString(ids::zscan::ScanModel);
    const bool single = IsSingleScanAllowed(scanner);
    w.cmdPrescan.SetEnabled(single);
    w.cmdOK.SetEnabled(single);
    w.ShowActivated();
    w.ZSettings1.Call(ids::zsettings::AutoArrange);
  } catch (...) {
    MsgBox(CurrentError().Description, MB_OK, kProgramTitle);
  }
  SavePicture(w);
}

// With RELAY_SERVER_PICTURE naming a file, the shown window's picture is
// written there as it paints itself: what a test compares with the screen.
void RelayServer::SavePicture(MainWindow& w) {
  const char* path = std::getenv("RELAY_SERVER_PICTURE");
  if (path != nullptr && *path != '\0') zwin::ui::save_window_png(w.hwnd(), path);
}

void RelayServer::HideUI() {
  MainWindow& w = Window();
  if (w.ZSettings1.GetBool(ids::zsettings::SettingsChanged)) w.ZSetPromptSave();
  w.Hide();
}

LONG RelayServer::ScanWithoutUI(const std::string& TempFileName, bool) {
  MainWindow& w = Window();
  const std::string& ini = Module().IniFilePath;
  w.m_FileName = TempFileName;
  std::string show = ReadIniKey("General", "ShowNonUI", ini);
  std::string batch;
  if (IsMissing(show)) {
    WriteRelayIni("ShowNonUI", "True");
    WriteRelayIni("AlwaysBatch", "True");
    show = batch = "True";
  } else {
    batch = ReadIniKey("General", "AlwaysBatch", ini);
    if (IsMissing(batch)) {
      WriteRelayIni("AlwaysBatch", "True");
      show = batch = "True";
    }
  }
  bool scan_batch = batch == "True";
  if (show == "True") {
    frmNonUI prompt;
    prompt.Load();
    prompt.chkDontShow.SetValue(0);
    (batch == "True" ? prompt.optAlwaysBatch : prompt.optAlwaysSingle).SetValue(true);
    prompt.optAlwaysBatch.SetEnabled(false);
    prompt.optAlwaysSingle.SetEnabled(false);
    // Nobody to ask: the recorded choice stands, as without the prompt.
    if (ShowModal(prompt)) scan_batch = prompt.BatchChosen();
    prompt.Unload();
  }
  // The scan starts once this call has answered (the data source takes the
  // pages as they come).
  w.StartScanLater(scan_batch);
  return 0;
}

void RelayServer::BadTriplet(LONG Input_DG, SHORT Input_DAT, SHORT Input_MSG, SHORT Input_Cap) {
  RequireSession();
  if (!Module().ShowBadTriplets) return;
  try {
    frmBadTriplet notice;
    notice.Load();
    notice.chkDontShow.SetValue(0);
    notice.lblBadTripletMessage.SetCaption("DG = " + std::to_string(Input_DG) + kCrLf + "DAT = " +
                                           std::to_string(Input_DAT) + kCrLf + "MSG = " + std::to_string(Input_MSG) +
                                           kCrLf + "Cap = " + std::to_string(Input_Cap));
    ShowModal(notice);
    notice.Unload();
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error # " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK, "Error in Relay_Server::BadTriplet()");
  }
}

namespace {

// Whether the presets control holds a scan control; a control that cannot
// say is taken to hold one.
bool HoldsScanControl(const ControlRef& settings) {
  try {
    return settings.HasObject(ids::zsettings::ZScanCtl);
  } catch (...) {
    return true;
  }
}

}  // namespace

// An object whose client never had the window releases only its callback.
void RelayServer::Cleanup_COM_Server() {
  try {
    ReleaseCallBack();
    if (MainWindow* w = windows_.Current(); w != nullptr && windows_.Claim(this)) {
      w->m_InterfaceBackRef = nullptr;
      const std::pair<const ControlRef*, DISPID> bindings[] = {
          {&w->ZDualDisplay1, ids::zdualdisplay::ZscanCtl}, {&w->ZJobResultCol1, ids::zjobresultcol::ZformCtl},
          {&w->ZJobResultCol1, ids::zjobresultcol::ZimgpCtl}, {&w->ZJobResultCol1, ids::zjobresultcol::ZscanCtl},
          {&w->ZSettings1, ids::zsettings::ZFormCtl},         {&w->ZSettings1, ids::zsettings::ZImgpCtl},
          {&w->ZSettings1, ids::zsettings::ZScanCtl}};
      for (const auto& [control, id] : bindings) {
        const bool companion = control == &w->ZSettings1 && id != ids::zsettings::ZScanCtl;
        try {
          control->PutRef(id, nullptr);
        } catch (...) {
          // The presets control drops a companion and then unbinds it from
          // its scan control; with none bound (the scanner was never
          // reserved) there was nothing to unbind. Any other failure is
          // reported.
          if (!companion || CurrentError().Number != kErrObjectNotSet || HoldsScanControl(w->ZSettings1)) throw;
        }
      }
      w->Unload();
      windows_.Drop();
      windows_.Leave(this);
    }
    ReleaseCallBack();
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error # " + std::to_string(e.Number) + kCrLf + e.Description, MB_OK,
           "Error in Relay_Server::Cleanup_COM_Server()");
  }
}

void RelayServer::NoteClientGone() {
  m_ClientGone = m_CallBack != nullptr;
  MainWindow* w = windows_.Current();
  if (!m_ClientGone || w == nullptr || w->m_InterfaceBackRef != this) return;
  try {
    if (w->ZScan1.GetBool(ids::zscan::DeviceBusy)) w->ZScan1.PutShort(ids::zscan::Action, ids::zscan::kStopImmediate);
  } catch (...) {
    // A scan control that cannot stop ends its scan by itself.
  }
}

// A client whose process has ended answers RPC_E_DISCONNECTED, now and for
// every later call. The first notification that meets it marks it gone:
// that page counts as not taken (the window stops the scanner as for a
// refused page) and every later notification is skipped instead of failing
// again in each handler. The callback object stays held until the object
// is cleaned up: when the client's connection closes (its references go,
// and the program's loop ends the object), or at the next ping, which
// finds the client gone and ends the server through Cleanup_COM_Server and
// its "Application Error" box.
bool RelayServer::ClientGone(HRESULT hr) {
  if (hr == RPC_E_DISCONNECTED) m_ClientGone = true;
  return m_ClientGone;
}

LONG RelayServer::NotifyScanCompleted(const std::string& text) {
  if (m_CallBack == nullptr) return 0;
  if (m_ClientGone) return RPC_E_DISCONNECTED;
  LONG answer = 0;
  BSTR in = zwin::com::bstr_from_ansi(text);
  const HRESULT hr = m_CallBack->ScanCompleted(&answer, in);
  SysFreeString(in);
  if (ClientGone(hr)) return hr;
  if (FAILED(hr)) Raise(hr, "Automation error");
  return answer;
}

void RelayServer::NotifyScanCancelled() {
  if (m_CallBack == nullptr || m_ClientGone) return;
  const HRESULT hr = m_CallBack->ScanCancelled();
  if (!ClientGone(hr) && FAILED(hr)) Raise(hr, "Automation error");
}

bool RelayServer::PingClient() {
  if (m_CallBack != nullptr && !m_ClientGone && SUCCEEDED(m_CallBack->Ping())) return true;
  Cleanup_COM_Server();
  return false;
}

}  // namespace relay
