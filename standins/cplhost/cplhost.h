#pragma once
// The Control Panel of this system: loads an applet library, speaks the
// Control Panel protocol with its CPlApplet and frees it again.

#include <memory>
#include <string>
#include <vector>

#include "win/ui/cpl.h"
#include "windows.h"

namespace cplhost {

struct AppletInfo {
  std::string name;
  std::string description;
  UINT icon_id = 0;  // the icon's resource id in the library (0: none known)
  LONG data = 0;
};

class AppletLibrary {
 public:
  // Loads the library and binds CPlApplet; null with the reason in *error.
  static std::unique_ptr<AppletLibrary> Load(const std::string& path, std::string* error);
  ~AppletLibrary();
  AppletLibrary(const AppletLibrary&) = delete;
  AppletLibrary& operator=(const AppletLibrary&) = delete;

  // CPL_INIT: false when the library refuses to be initialised, which
  // leaves it unused (it is then freed without CPL_EXIT).
  bool Init();
  // CPL_GETCOUNT.
  int Count();
  // CPL_NEWINQUIRE of applet i; the record as it came back.
  AppletInfo Inquire(int index, NEWCPLINFOA* raw = nullptr);
  // CPL_DBLCLK of applet i with `parent` as the Control Panel's window.
  LONG Open(HWND parent, int index, LONG data);
  // CPL_STOP for every applet, CPL_EXIT; the library is freed with the object.
  void Close();
  LONG Send(HWND window, UINT message, LPARAM lparam1, LPARAM lparam2);

 private:
  AppletLibrary(HMODULE module, APPLET_PROC entry) : module_(module), entry_(entry) {}
  HMODULE module_;
  APPLET_PROC entry_;
  bool initialised_ = false;
};

}  // namespace cplhost

namespace cplhost {

// The keys every Windows machine has and the applets open rather than
// create (the DOS device names, the System event log); made when missing.
void PrepareMachine();

}  // namespace cplhost
