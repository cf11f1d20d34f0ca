// Enabling, showing and centring controls and windows.

#include "internal.h"

using namespace zd;

// Looks up dialog controls by id to enable or show them, singly or along an array ended by ZD_END,
// and centres windows. The array forms call the single forms and stop at the first id that fails,
// leaving the earlier ones already changed. A missing control is a quiet ZERR_BAD_ID when enabling
// but a status box when showing.
ZERR ZDEnableItem(HWND dialog, INT id, BOOL enable) {
  HWND item = GetDlgItem(dialog, id);
  if (item == 0) return ZERR_BAD_ID;
  if (enable) {
    EnableWindow(item, TRUE);
  } else if (IsWindowEnabled(item)) {
    EnableWindow(item, FALSE);
  }
  return ZERR_OK;
}

ZERR ZDEnableItems(HWND dialog, const INT* ids, BOOL enable) {
  if (ids == nullptr) return ZERR_NULL;
  for (; *ids != ZD_END; ++ids) {
    if (ZERR status = ZDEnableItem(dialog, *ids, enable)) return status;
  }
  return ZERR_OK;
}

ZERR ZDShowItem(HWND dialog, INT id, BOOL show) {
  HWND item = GetDlgItem(dialog, id);
  if (item == 0) return boxed(kCorrupt);
  ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
  return ZERR_OK;
}

ZERR ZDShowItems(HWND dialog, const INT* ids, BOOL show) {
  if (ids == nullptr) return ZERR_BAD_POINTER;
  for (; *ids != ZD_END; ++ids) {
    if (ZERR status = ZDShowItem(dialog, *ids, show)) return status;
  }
  return ZERR_OK;
}

// Without a reference the window is centred on the screen: 400 wide on a 1920 screen gives left =
// (1920 - 400) / 2 = 760.
ZERR ZDCenterWindow(HWND window, HWND reference) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (reference != 0) GetWindowRect(reference, &area);
  RECT own{};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int left = area.left + ((area.right - area.left) - width) / 2;
  int top = area.top + ((area.bottom - area.top) - height) / 2;
  // A window larger than the reference can get a negative corner; this keeps its top left on
  // screen.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  // A child moves in its parent's client area.
  POINT at{left, top};
  if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(window), &at);
  if (!SetWindowPos(window, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW)) {
    return -55;  // "Display failure"
  }
  return ZERR_OK;
}
