// Disabling the process's windows around modal work, and enabling them again.

#include "late_binding.h"
#include "win/user.h"
#include "zcl/system.h"

namespace {

// The window calls go through the window library loaded by name on the
// first of them, so the common library does not bring it into every
// process that links it.
zv::LateLibrary window_library{"libzwinui.so"};

namespace ui {
ZV_LATE_CALL(window_library, EnableWindow)
ZV_LATE_CALL(window_library, EnumWindows)
ZV_LATE_CALL(window_library, GetFocus)
ZV_LATE_CALL(window_library, GetWindowThreadProcessId)
ZV_LATE_CALL(window_library, IsWindow)
ZV_LATE_CALL(window_library, IsWindowEnabled)
ZV_LATE_CALL(window_library, IsWindowVisible)
ZV_LATE_CALL(window_library, SetFocus)
}  // namespace ui

struct Walk {
  ZCLTaskWindowList* list;
  INT capacity;
  INT used;
  DWORD process;
};

BOOL CALLBACK disable_one(HWND window, LPARAM param) {
  auto* walk = reinterpret_cast<Walk*>(param);
  if (walk->used >= walk->capacity) return FALSE;
  DWORD owner = 0;
  ui::GetWindowThreadProcessId(window, &owner);
  if (!ui::IsWindowVisible(window) || owner != walk->process) return TRUE;
  walk->list[walk->used].wasEnabled = ui::IsWindowEnabled(window);
  walk->list[walk->used].window = window;
  ++walk->used;
  ui::EnableWindow(window, FALSE);
  return walk->used < walk->capacity;
}

}  // namespace

ZERR WINAPI ZCLDisableTaskWindows(ZCLTaskWindowList* list, INT capacity, INT* count) {
  if (list == nullptr || count == nullptr || capacity < 1) return ZERR_BAD_POINTER;
  // The focus goes when its window is disabled, so it is kept first.
  list[0].wasEnabled = FALSE;
  list[0].window = ui::GetFocus();
  Walk walk{list, capacity, 1, GetCurrentProcessId()};
  if (walk.used < capacity) ui::EnumWindows(disable_one, reinterpret_cast<LPARAM>(&walk));
  *count = walk.used;
  return ZERR_OK;
}

ZERR WINAPI ZCLReenableTaskWindows(const ZCLTaskWindowList* list, INT count) {
  if (list == nullptr) return ZERR_BAD_POINTER;
  if (count < 1) return ZERR_OK;
  for (INT i = count - 1; i >= 1; --i) {
    if (list[i].wasEnabled && ui::IsWindow(list[i].window)) ui::EnableWindow(list[i].window, TRUE);
  }
  if (list[0].window == 0 || ui::IsWindow(list[0].window)) ui::SetFocus(list[0].window);
  return ZERR_OK;
}
