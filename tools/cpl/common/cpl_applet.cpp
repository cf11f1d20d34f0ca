// The Control Panel entry object and the dispatch of CPlApplet.

#include "cpl_applet.h"

#include <cstdio>
#include <cstring>

namespace {
// Points at the applet constructed last without owning it; null makes CPlApplet answer without
// dispatching.
CCplApplet* g_applet = nullptr;
}  // namespace

CCplApplet::CCplApplet() { g_applet = this; }

CCplApplet::~CCplApplet() {
  // With A made before B, destroying A must leave B registered, so only the recorded object clears
  // the pointer.
  if (g_applet == this) g_applet = nullptr;
}

CCplApplet* CCplApplet::Current() { return g_applet; }

LONG CCplApplet::OnDblclk(HWND, UINT, LONG_PTR) { return 0; }
LONG CCplApplet::OnExit() { return 0; }
LONG CCplApplet::OnGetCount() { return 1; }
// Nonzero reports success; a 0 here would make the Control Panel give up on the library.
LONG CCplApplet::OnInit() { return 1; }
LONG CCplApplet::OnSelect(UINT, LONG_PTR) { return 1; }
LONG CCplApplet::OnStop(UINT, LONG_PTR) { return 1; }

LONG CCplApplet::OnNewInquire(UINT, NEWCPLINFOA* info) {
  // Looking the module up by this function's address takes icon 1 from the library holding this
  // code, not from the host program.
  FillInquire(info, LoadIconA(zwin_module_of_address(reinterpret_cast<const void*>(&CPlApplet)), MAKEINTRESOURCE(1)),
              "Applet", "Raw Cpl Applet");
  return 0;
}

void CCplApplet::FillInquire(NEWCPLINFOA* info, HICON icon, const char* name, const char* description) {
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  info->dwSize = sizeof(NEWCPLINFOA);
  info->hIcon = icon;
  // The "%s" format keeps percent signs in the name literal, and an overlong name is cut but still
  // terminated.
  std::snprintf(info->szName, sizeof info->szName, "%s", name);
  std::snprintf(info->szInfo, sizeof info->szInfo, "%s", description);
}

extern "C" LONG CALLBACK CPlApplet(HWND window, UINT message, LPARAM lparam1, LPARAM lparam2) {
  CCplApplet* applet = CCplApplet::Current();
  // With no applet, CPL_INIT answers 0, which is failure, while other messages answer 1 as
  // unhandled.
  if (applet == nullptr) return message == CPL_INIT ? 0 : 1;
  UINT index = static_cast<UINT>(lparam1);
  switch (message) {
    case CPL_INIT: return applet->OnInit();
    case CPL_GETCOUNT: return applet->OnGetCount();
    case CPL_INQUIRE: return 0;
    case CPL_SELECT: return applet->OnSelect(index, lparam2);
    case CPL_DBLCLK: return applet->OnDblclk(window, index, lparam2);
    case CPL_STOP: return applet->OnStop(index, lparam2);
    case CPL_EXIT: return applet->OnExit();
    case CPL_NEWINQUIRE: return applet->OnNewInquire(index, reinterpret_cast<NEWCPLINFOA*>(lparam2));
    default: return 1;
  }
}
