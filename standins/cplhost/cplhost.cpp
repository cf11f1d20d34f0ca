// The Control Panel's side of the applet protocol.

#include "cplhost.h"

#include <cstring>

namespace cplhost {

std::unique_ptr<AppletLibrary> AppletLibrary::Load(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == 0) {
    // Read at once, since a later system call may overwrite the thread's last error.
    DWORD code = GetLastError();
    *error = "cannot load " + path + (code == ERROR_FILE_NOT_FOUND ? ": file not found" : "") +
             " (error " + std::to_string(code) + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<APPLET_PROC>(reinterpret_cast<void*>(GetProcAddress(module, "CPlApplet")));
  if (entry == nullptr) {
    // No AppletLibrary owns the module yet, so it has to be freed by hand here.
    FreeLibrary(module);
    *error = path + " is no Control Panel applet: it has no CPlApplet";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it. From here on the object
  // owns the module.
  return std::unique_ptr<AppletLibrary>(new AppletLibrary(module, entry));
}

AppletLibrary::~AppletLibrary() {
  // Close has to come before FreeLibrary, because entry_ points into the library's code.
  if (initialised_) Close();
  FreeLibrary(module_);
}

LONG AppletLibrary::Send(HWND window, UINT message, LPARAM lparam1, LPARAM lparam2) {
  return entry_(window, message, lparam1, lparam2);
}

bool AppletLibrary::Init() {
  initialised_ = Send(0, CPL_INIT, 0, 0) != 0;
  return initialised_;
}

int AppletLibrary::Count() { return static_cast<int>(Send(0, CPL_GETCOUNT, 0, 0)); }

AppletInfo AppletLibrary::Inquire(int index, NEWCPLINFOA* raw) {
  NEWCPLINFOA info{};
  Send(0, CPL_NEWINQUIRE, index, reinterpret_cast<LPARAM>(&info));
  if (raw != nullptr) *raw = info;
  AppletInfo out;
  // strnlen stops at the size of the field, so a text that fills it without a terminating zero is
  // not read past its end.
  out.name.assign(info.szName, strnlen(info.szName, sizeof info.szName));
  out.description.assign(info.szInfo, strnlen(info.szInfo, sizeof info.szInfo));
  out.icon_id = zwin_icon_resource_id(info.hIcon);
  out.data = info.lData;
  return out;
}

LONG AppletLibrary::Open(HWND parent, int index, LONG data) { return Send(parent, CPL_DBLCLK, index, data); }

void AppletLibrary::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close, and sends
  // nothing to a library that refused CPL_INIT.
  if (!initialised_) return;
  int count = Count();
  for (int i = 0; i < count; ++i) Send(0, CPL_STOP, i, 0);
  Send(0, CPL_EXIT, 0, 0);
  initialised_ = false;
}

}  // namespace cplhost

namespace cplhost {

void PrepareMachine() {
  for (const char* path : {"System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                           "System\\CurrentControlSet\\Services\\EventLog\\System"}) {
    HKEY key = 0;
    // Opens the key if it already exists and leaves its contents alone. Only the handle is closed;
    // the key stays. A failure is passed over and the next path is still tried.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
      RegCloseKey(key);
  }
}

}  // namespace cplhost
