// Showing, hiding, enabling and disabling windows.

#include "../ui_core.h"
#include "win/error.h"
#include "win/ui/paint.h"

using namespace zwin::ui;

namespace {

// Minimised and maximised top-level windows: the state bits of the style.
// A maximised window fills the screen and gets its rectangle back when
// restored; a minimised one keeps its rectangle (nothing shows an icon).
void change_state(HWND window, int command) {
  const bool minimise = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  const bool maximise = command == SW_SHOWMAXIMIZED;
  const bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
  // Commands such as SW_SHOW or SW_HIDE do not touch the state bits.
  if (!minimise && !maximise && !restore) return;
  RECT target{};
  bool move = false;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr || (w->style & WS_CHILD) != 0) return;
    // Both old states are saved before the bits are cleared, since the choices below depend on
    // them.
    const bool was_maximised = (w->style & WS_MAXIMIZE) != 0;
    const bool was_minimised = (w->style & WS_MINIMIZE) != 0;
    w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
    // Keeping WS_MAXIMIZE beside WS_MINIMIZE records where the window came from. Maximise,
    // minimise, restore then ends maximised, and a second restore gives the saved rectangle back.
    if (minimise) w->style |= WS_MINIMIZE | (was_maximised ? WS_MAXIMIZE : 0);
    if (maximise) {
      // Saved only on entering the maximised state. Maximising twice would otherwise overwrite the
      // saved rectangle with the one that fills the screen.
      if (!was_maximised) w->restore_rect = w->rect;
      w->style |= WS_MAXIMIZE;
      target = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      move = true;
    } else if (was_maximised && restore && was_minimised) {
      w->style |= WS_MAXIMIZE;  // minimised from maximised: restored to maximised
    } else if (was_maximised && restore) {
      target = w->restore_rect;
      move = true;
    }
  }
  // Done after the lock is released, because SetWindowPos sends messages.
  if (move) {
    SetWindowPos(window, 0, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

extern "C" {

// Returns whether the window was visible before, not whether the call succeeded. Sizing through
// change_state comes first, so a hidden window already has its final rectangle when it appears.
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
  change_state(window, command);
  if (command == SW_HIDE) {
    // Hiding a hidden window sends no WM_SHOWWINDOW.
    if (!was_visible) return FALSE;
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(window, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  bool activate = !child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (!was_visible) {
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    // The neighbour 0 is HWND_TOP, so a top-level window comes up in front, while a child keeps
    // its place. Activation happens inside SetWindowPos when SWP_NOACTIVATE is absent.
    SetWindowPos(window, 0, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | (activate ? 0 : SWP_NOACTIVATE) |
                     (child ? SWP_NOZORDER : 0));
  } else if (activate) {
    // SetWindowPos activates only a window that was hidden, so a visible one is activated
    // directly.
    SetActiveWindow(window);
  }
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && visible_chain(w) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call.
BOOL EnableWindow(HWND window, BOOL enable) {
  bool was_disabled;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // !enable turns any nonzero BOOL into false, so this compares the old and the wanted state. If
    // they agree, no message is sent.
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
  }
  if (!enable) {
    // Both steps come before the disabled bit is set, and the lock is not held. The handler may
    // destroy the window, so it is looked up again below.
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
  // Sent after the bit has changed, so a handler that asks IsWindowEnabled gets the new state.
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// A window minimised from the maximised state carries both bits, so IsIconic and IsZoomed are then
// both true for it.
BOOL IsIconic(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  return w != nullptr && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}
BOOL IsWindowUnicode(HWND) { return FALSE; }

}  // extern "C"
