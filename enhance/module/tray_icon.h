#pragma once
// The tray icon of an open enhancement source: a hidden window owns the
// notification-area icon and its menu (preview, reset, stop modes, the
// settings profiles, trap configuration). The trap configuration program
// finds the window by class and title and posts it 1025 after saving the
// traps; the hub then reloads them.

#include "windows.h"

struct OspreyModuleInstance;

// The window, the icon and the popup menu; what they do is the derived
// class's.
class TrayIconWindow {
 public:
  TrayIconWindow() = default;
  TrayIconWindow(const TrayIconWindow&) = delete;
  TrayIconWindow& operator=(const TrayIconWindow&) = delete;
  virtual ~TrayIconWindow();

  virtual void OnPrepareMenu(HMENU) {}
  virtual void OnCommand(WPARAM) {}
  virtual void OnMessage(HWND, UINT, WPARAM, LPARAM) {}

  // Registers the class, creates the window and adds the icon: 1, or 0
  // when the class or the window cannot be made (no icon then).
  int Create(WORD iconId, WORD menuId, const char* tip);
  HWND Window() const { return hwnd_; }

  static constexpr UINT kCallback = 0x8064;  // WM_APP + 100
  static constexpr const char* kClass = "OspreyTrayWindowClass";
  static constexpr const char* kTitle = "Clearvane Tray Window";

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void pop_up();
  NOTIFYICONDATAA icon_data() const;

  HINSTANCE hInstance_ = 0;
  WORD iconId_ = 0;
  WORD menuId_ = 0;
  HWND hwnd_ = 0;
  char tip_[128] = "";
};

class OspreyTrayIcon : public TrayIconWindow {
 public:
  explicit OspreyTrayIcon(OspreyModuleInstance* owner) : owner_(owner) {}
  ~OspreyTrayIcon() override;

  void OnPrepareMenu(HMENU popup) override;
  void OnCommand(WPARAM id) override;
  void OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  // Menu ids.
  static constexpr UINT kPreview = 32781;
  static constexpr UINT kReset = 32782;
  static constexpr UINT kStopEveryPage = 32783;  // ... 32786 "Stop Never"
  static constexpr UINT kConfigure = 32790;
  static constexpr UINT kProfileFirst = 0xF000;  // + the profile's index
  static constexpr UINT kReloadTraps = WM_USER + 1;

 private:
  bool scan_job_running() const;
  bool dialog_displayed(bool* known) const;
  void fill_profiles(bool gray);
  void choose_profile(UINT index);
  void preview(bool running);
  void reset();
  void set_stop_mode(DWORD mode);
  void configure();

  OspreyModuleInstance* owner_;
  HMENU profileMenu_ = 0;
};
