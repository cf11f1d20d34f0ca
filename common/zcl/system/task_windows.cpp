// Disabling the process's windows around modal work, and enabling them again.

#include "zcl/system.h"

namespace {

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
  GetWindowThreadProcessId(window, &owner);
  if (!IsWindowVisible(window) || owner != walk->process) return TRUE;
  walk->list[walk->used].wasEnabled = IsWindowEnabled(window);
  walk->list[walk->used].window = window;
  ++walk->used;
  EnableWindow(window, FALSE);
  return walk->used < walk->capacity;
}

}  // namespace

ZERR WINAPI ZCLDisableTaskWindows(ZCLTaskWindowList* list, INT capacity, INT* count) {
  if (list == nullptr || count == nullptr || capacity < 1) return ZERR_BAD_POINTER;
  // The focus goes when its window is disabled, so it is kept first.
  list[0].wasEnabled = FALSE;
  list[0].window = GetFocus();
  Walk walk{list, capacity, 1, GetCurrentProcessId()};
  if (walk.used < capacity) EnumWindows(disable_one, reinterpret_cast<LPARAM>(&walk));
  *count = walk.used;
  return ZERR_OK;
}

ZERR WINAPI ZCLReenableTaskWindows(const ZCLTaskWindowList* list, INT count) {
  if (list == nullptr) return ZERR_BAD_POINTER;
  if (count < 1) return ZERR_OK;
  for (INT i = count - 1; i >= 1; --i) {
    if (list[i].wasEnabled && IsWindow(list[i].window)) EnableWindow(list[i].window, TRUE);
  }
  if (list[0].window == 0 || IsWindow(list[0].window)) SetFocus(list[0].window);
  return ZERR_OK;
}
