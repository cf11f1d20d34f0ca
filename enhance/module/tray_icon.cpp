// The tray icon's window, its menu and its commands.

#include "tray_icon.h"

#include <cstring>
#include <string>

#include "instance.h"
#include "win/codepage.h"
#include "zpm_messages.h"

namespace {

// Runs the hidden window behind the notification-area icon. window_proc finds the object through
// the window's user data, passes messages to OnMessage, and turns clicks on the icon into the
// popup menu or a Preview command. The menu is loaded afresh for a right click and OnPrepareMenu
// fits it to the state of the board, the hub and stopMode; the chosen entry comes back as
// WM_COMMAND to OnCommand. Dialogs and profiles go through owner_->hub and board commands through
// send, so the owner must outlive the icon.
constexpr UINT kIconId = 1;
constexpr int kProfilePosition = 2;
constexpr int kModePosition = 4;
constexpr DWORD kCommandReset = 452;
constexpr DWORD kCommandPreview = 453;
constexpr const char* kErrorAppKey = "Software\\Zivra\\Osprey\\1.0\\ErrorAppPath";

// A VARIANT that clears itself.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  std::u16string text() const {
    return v.vt == VT_BSTR && v.bstrVal != nullptr ? std::u16string(v.bstrVal) : std::u16string();
  }
};

}  // namespace

// ---- TrayIconWindow ------------------------------------------------------------

TrayIconWindow::~TrayIconWindow() {
  // Create undoes its own partial work, so no window means there is neither an icon nor a class to
  // remove.
  if (hwnd_ == 0) return;
  // The icon is identified by window and id, so it is deleted while the window still exists; the
  // class can be unregistered only after its window is gone.
  NOTIFYICONDATAA data = icon_data();
  Shell_NotifyIconA(NIM_DELETE, &data);
  DestroyWindow(hwnd_);
  UnregisterClassA(kClass, hInstance_);
}

NOTIFYICONDATAA TrayIconWindow::icon_data() const {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = LoadIconA(hInstance_, MAKEINTRESOURCE(iconId_));
  std::memcpy(data.szTip, tip_, sizeof data.szTip);
  return data;
}

int TrayIconWindow::Create(WORD iconId, WORD menuId, const char* tip) {
  iconId_ = iconId;
  menuId_ = menuId;
  // At most 127 characters are copied into the zero-filled buffer, so the tip stays terminated and
  // icon_data can copy it whole.
  std::strncpy(tip_, tip != nullptr ? tip : "", sizeof tip_ - 1);
  hInstance_ = zwin_module_of_address(reinterpret_cast<const void*>(&TrayIconWindow::window_proc));
  WNDCLASSA wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = hInstance_;
  wc.hbrBackground = static_cast<HBRUSH>(5);
  wc.lpszClassName = kClass;
  if (RegisterClassA(&wc) == 0) return 0;
  hwnd_ = CreateWindowA(kClass, kTitle, WS_POPUP, 0, 0, 400, 400, 0, 0, hInstance_, nullptr);
  if (hwnd_ == 0) {
    UnregisterClassA(kClass, hInstance_);
    return 0;
  }
  // Messages sent during CreateWindowA arrive before this is set; window_proc then finds null and
  // leaves them to DefWindowProcA.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  NOTIFYICONDATAA data = icon_data();
  Shell_NotifyIconA(NIM_ADD, &data);
  return 1;
}

void TrayIconWindow::pop_up() {
  const HMENU menu = LoadMenuA(hInstance_, MAKEINTRESOURCE(menuId_));
  const HMENU popup = GetSubMenu(menu, 0);
  if (popup != 0) {
    OnPrepareMenu(popup);
    POINT at{};
    GetCursorPos(&at);
    // A popup menu of a notification icon closes on a click elsewhere only if its window is in the
    // foreground; the WM_NULL posted afterwards completes that known arrangement.
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    PostMessageA(hwnd_, WM_NULL, 0, 0);
  }
  if (menu != 0) DestroyMenu(menu);
}

LRESULT CALLBACK TrayIconWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TrayIconWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The base destructor destroys the window with the user data still set. The derived part is gone
  // by then, so virtual calls made from here reach the base's empty handlers.
  if (self != nullptr) {
    self->OnMessage(window, message, wparam, lparam);
    if (message == WM_COMMAND) {
      self->OnCommand(wparam);
    } else if (message == kCallback) {
      if (lparam == WM_LBUTTONDBLCLK) PostMessageA(window, WM_COMMAND, OspreyTrayIcon::kPreview, 0);
      if (lparam == WM_RBUTTONUP) self->pop_up();
    }
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// ---- OspreyTrayIcon ------------------------------------------------------------

OspreyTrayIcon::~OspreyTrayIcon() {
  if (profileMenu_ != 0) DestroyMenu(profileMenu_);
}

bool OspreyTrayIcon::scan_job_running() const {
  DWORD running = 0;
  // A board setting that cannot be read counts as no job running, the opposite of
  // dialog_displayed.
  return osprey_module::board_get(*owner_, osprey_module::kBoardScanJobStarted, &running) == ZERR_OK &&
         running != 0;
}

// Counts as displayed when it cannot be read; `known` tells whether it could.
bool OspreyTrayIcon::dialog_displayed(bool* known) const {
  Variant shown;
  *known = owner_->hub != nullptr &&
           owner_->hub->GetVariant(Osprey_SettingID_UIDisplayed, 0, 0, &shown.v) == 0;
  if (!*known) return true;
  Variant number;
  // A value that does not convert to a number also counts as displayed, but with known already
  // true.
  if (FAILED(VariantChangeType(&number.v, &shown.v, 0, VT_I4))) return true;
  return number.v.lVal != 0;
}

void OspreyTrayIcon::OnMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == kReloadTraps && owner_->hub != nullptr) owner_->hub->Start(0);
}

void OspreyTrayIcon::OnPrepareMenu(HMENU popup) {
  bool known = false;
  // Without a hub dialog_displayed returns true, so the menu is grayed then as well.
  const bool gray = scan_job_running() | dialog_displayed(&known);
  if (profileMenu_ != 0) DestroyMenu(profileMenu_);
  profileMenu_ = CreateMenu();
  // The insertion comes before the graying by position below, because kModePosition is right only
  // once Profile is in the menu.
  InsertMenuA(popup, kProfilePosition, MF_BYPOSITION | MF_POPUP, profileMenu_, "Profile");
  if (gray) {
    for (UINT id : {kPreview, kReset, kConfigure}) EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(popup, kProfilePosition, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(popup, kModePosition, MF_BYPOSITION | MF_GRAYED);
  } else {
    EnableMenuItem(popup, kPreview, MF_BYCOMMAND | MF_ENABLED);
  }
  fill_profiles(gray);
  // The four mode ids are consecutive, so the mode is an offset: 1 checks 32784, "Stop on Errors".
  // A value above 3 is shown as 3, "Stop Never".
  const DWORD mode = owner_->stopMode <= 2 ? owner_->stopMode : 3;
  CheckMenuItem(popup, kStopEveryPage + mode, MF_BYCOMMAND | MF_CHECKED);
}

// The profiles in the "Profile" submenu, the active one checked.
void OspreyTrayIcon::fill_profiles(bool gray) {
  if (owner_->hub == nullptr) return;
  Variant active;
  if (owner_->hub->GetVariant(Osprey_SettingID_ConfigActive, 0, 0, &active.v) != 0) return;
  // The index must fit the low 12 bits of the command id: profile 5 becomes 0xF005, and OnCommand
  // gets 5 back with the mask 0xFFF. The first index the hub refuses ends the list.
  for (LONG index = 0; index < 0x1000; ++index) {
    Variant name;
    if (owner_->hub->GetVariant(Osprey_SettingID_ConfigAllNames, index, 0, &name.v) != 0) break;
    UINT flags = MF_BYPOSITION | MF_STRING;
    if (name.text() == active.text()) flags |= MF_CHECKED;
    if (gray) flags |= MF_GRAYED;
    InsertMenuA(profileMenu_, static_cast<UINT>(index), flags, kProfileFirst + static_cast<UINT>(index),
                zwin::wide_to_ansi(name.text()).c_str());
  }
}

void OspreyTrayIcon::OnCommand(WPARAM wparam) {
  const UINT id = static_cast<UINT>(wparam & 0xFFFF);
  const bool running = scan_job_running();
  // The fixed menu ids, 32781 (0x800D) to 32790 (0x8016), have 8 as their top hex digit, so they
  // cannot be taken for a profile.
  if ((id & 0xF000) == kProfileFirst) {
    choose_profile(id & 0xFFF);
    return;
  }
  switch (id) {
    case kPreview:
      preview(running);
      break;
    case kReset:
      reset();
      break;
    case kStopEveryPage:
    case kStopEveryPage + 1:
    case kStopEveryPage + 2:
    case kStopEveryPage + 3:
      set_stop_mode(id - kStopEveryPage);
      break;
    case kConfigure:
      configure();
      break;
    default:
      break;
  }
}

void OspreyTrayIcon::choose_profile(UINT index) {
  if (owner_->hub == nullptr) return;
  Variant name;
  // The name is read again by index at the time of the click, so the index refers to the hub's
  // list as it is now. Serialize runs only once the hub has accepted the name as the active
  // profile.
  if (owner_->hub->GetVariant(Osprey_SettingID_ConfigAllNames, static_cast<LONG>(index), 0, &name.v) != 0) return;
  if (owner_->hub->SetVariant(Osprey_SettingID_ConfigActive, &name.v, 0, 0) != 0) return;
  owner_->hub->Serialize(1);
}

// The correction dialog without an error, when nothing else is running.
void OspreyTrayIcon::preview(bool running) {
  bool known = false;
  const bool displayed = dialog_displayed(&known);
  // Passing this test also proves that the hub exists, since known is true only with a hub; the
  // Show call below relies on it.
  if (!known || displayed || running) return;
  osprey_module::send(*owner_, kCommandPreview);
  owner_->hub->Show(0);
}

void OspreyTrayIcon::reset() {
  // The hub is told to update only after the scheduler has accepted the reset command.
  if (osprey_module::send(*owner_, kCommandReset) == ZERR_OK && owner_->hub != nullptr) owner_->hub->OnUpdate();
}

void OspreyTrayIcon::set_stop_mode(DWORD mode) {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, osprey_module::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, "StopMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
  }
  // Set even when the registry write failed, so the choice applies to the following pages of this
  // instance in any case.
  owner_->stopMode = mode;
}

// Starts TrapConfig.exe from the folder HKLM ErrorAppPath names; nothing
// without the value. The program is started directly, never by a shell.
void OspreyTrayIcon::configure() {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kErrorAppKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  char folder[129] = "";
  // One byte less than the buffer, so the last byte stays zero. A longer value makes the query
  // fail and nothing is started.
  DWORD type = 0, size = 128;
  const LONG read = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return;
  // A registry string may be stored without its terminator, so the length is bounded by the byte
  // count returned. A folder "C:\Tools" then gets a backslash and becomes
  // "C:\Tools\TrapConfig.exe".
  std::string path(folder, ::strnlen(folder, size));
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += "TrapConfig.exe";
  ShellExecuteA(0, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
