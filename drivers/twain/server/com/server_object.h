#pragma once
// The scanning server object IRelayServer: what the TWAIN data source calls
// (the members of _IRelayServer) and what the window calls back
// (NotifyScanCompleted, NotifyScanCancelled, PingClient). It forwards to the
// window, the settings code and the dialogs, and owns the one reference to
// the data source's callback object.

#include <memory>
#include <string>
#include <vector>

#include "relay/callback.h"
#include "window/main_window.h"

namespace relay {

class RelayServer;

// The one scanning window of the process: loaded on first use, dropped by
// Cleanup_COM_Server (kept until the process ends, since the window's own
// handler may still be running when it is dropped). The window serves one
// client's session at a time: the server object that claimed it first,
// until that object cleans up or goes. The class serves every client from
// one process, so a second client's object must not reach the window (nor
// the scanner it holds) while another's session has it.
class WindowSlot {
 public:
  explicit WindowSlot(MainWindow::HostFactory make_host) : make_host_(std::move(make_host)) {}
  // The window, made and loaded when there is none.
  MainWindow& Get();
  MainWindow* Current() const { return window_.get(); }
  void Drop();
  // Takes the window for `object`'s session when no other session has it;
  // true when the session is `object`'s.
  bool Claim(const RelayServer* object);
  // Ends `object`'s session (nothing when the window serves another's).
  void Leave(const RelayServer* object);

 private:
  MainWindow::HostFactory make_host_;
  std::unique_ptr<MainWindow> window_;
  std::vector<std::unique_ptr<MainWindow>> dropped_;
  const RelayServer* session_ = nullptr;
};

// What a second client's object answers to every call that needs the
// window: error 70 with this text.
inline constexpr const char* kScannerInUse = "The scanner is in use by another application.";

class RelayServer {
 public:
  // Creation sets the window's m_InterfaceBackRef (loading the window).
  explicit RelayServer(WindowSlot& windows);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // _IRelayServer. Methods that do not catch raise VbError.
  IDispatch* m_zscanobject();
  IDispatch* m_ZJobResultsCol();
  void ShowUI(const std::string& TempFileName);
  void HideUI();
  bool UIisShowing();
  LONG GetHWND();
  bool ReserveTheScanner();
  LONG ScanWithoutUI(const std::string& TempFileName, bool BatchMode);
  void Set_Up_COM_Server(IDispatch* IDisp);
  void Cleanup_COM_Server();
  bool SetZSettingsINIFile();
  void BadTriplet(LONG Input_DG, SHORT Input_DAT, SHORT Input_MSG, SHORT Input_Cap);
  bool InitializeForm();
  void SetPageCount(LONG HowMany);

  // What the window calls. A client that is gone (RPC_E_DISCONNECTED) is
  // noted at the first notification that meets it: that page's status is
  // the failure (not taken), later notifications go nowhere, and the next
  // ping fails.
  LONG NotifyScanCompleted(const std::string& text);
  void NotifyScanCancelled();
  bool PingClient();

  bool HasCallBack() const { return m_CallBack != nullptr; }
  // Raises error 70 (kScannerInUse) when another client's session has the
  // window; otherwise the session is this object's.
  void RequireSession();
  // The client's connection has closed while the object still held its
  // callback: nothing more is sent to it, and a scan of its session stops
  // at once rather than wait for a sheet nobody will take.
  void NoteClientGone();

 private:
  // The window of this object's session (RequireSession first).
  MainWindow& Window();
  void ReleaseCallBack();
  // Whether the client is gone: noted when `hr` says so, and kept.
  bool ClientGone(HRESULT hr);
  // The steps of SetZSettingsINIFile from `step` on.
  void LoadPresetsFrom(int& step, int& retries);
  // Backs up the unreadable presets file and writes a fresh one.
  void RegeneratePresetsFile();
  static void SavePicture(MainWindow& w);

  WindowSlot& windows_;
  IRelayCallBk* m_CallBack = nullptr;
  bool m_ClientGone = false;  // m_CallBack's client has ended
};

}  // namespace relay
