// Showing, hiding, enabling and disabling windows.

#include "ui_core.h"
#include "win/error.h"
#include "win/ui/paint.h"

using namespace zwin::ui;

extern "C" {

// Changes and reports whether windows are visible and enabled. ShowWindow and EnableWindow read
// the old state under the ui lock, release it to send messages, and return that old state rather
// than success. ShowWindow leaves the change itself to SetWindowPos; EnableWindow looks the handle
// up again after its first messages, because a procedure may have destroyed the window.
BOOL ShowWindow(HWND window, int command) {
  bool was_visible;
  bool child;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr || w == desktop()) return FALSE;
    was_visible = (w->style & WS_VISIBLE) != 0;
    child = (w->style & WS_CHILD) != 0;
  }
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(window, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  bool activate = !child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (!was_visible) {
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    // A child keeps its place in the z-order, while a top-level window is raised even when it is
    // not activated.
    SetWindowPos(window, 0, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | (activate ? 0 : SWP_NOACTIVATE) |
                     (child ? SWP_NOZORDER : 0));
  } else if (activate) {
    SetActiveWindow(window);
  }
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && visible_chain(w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool was_disabled;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state, so no messages are sent.
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
  }
  // Input state is given up before WS_DISABLED is set.
  if (!enable) {
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    release_focus_from(window, false);
  }
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return was_disabled ? TRUE : FALSE;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    invalidate_frame(w);
  }
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

// Looks at the window's own flag only: a child of a disabled parent still counts as enabled.
BOOL IsWindowEnabled(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND) { return FALSE; }
BOOL IsZoomed(HWND) { return FALSE; }
BOOL IsWindowUnicode(HWND) { return FALSE; }

}  // extern "C"
