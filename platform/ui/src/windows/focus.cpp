// Keyboard focus, activation and mouse capture, kept per thread.

#include "../display_link.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/system.h"

namespace zwin::ui {
namespace {

// A window counts as within itself. The parent links are read here without a lock of its own, so
// the caller must hold the UI lock.
bool within(Window* w, HWND root) {
  for (; w != nullptr; w = w->parent) {
    if (w->handle == root) return true;
  }
  return false;
}

// The CBT hooks hear of every move; only SetFocus lets them refuse one (a
// focus on a window that goes must go with it).
bool change_focus(ThreadState& t, HWND window, bool may_refuse = false) {
  HWND old;
  {
    UiLock lock(ui_mutex());
    old = t.focus;
    if (old == window) return true;
  }
  // The hooks run without the lock, as they may call back into the window functions.
  const bool refused = run_cbt_hooks(t.thread_id, HCBT_SETFOCUS, static_cast<WPARAM>(window), static_cast<LPARAM>(old));
  if (refused && may_refuse) return false;
  {
    UiLock lock(ui_mutex());
    // Read again, because a hook may have moved the focus meanwhile; WM_KILLFOCUS must go to the
    // window that has it now.
    old = t.focus;
    if (old == window) return true;
    t.focus = window;
  }
  if (old != 0 && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(window), 0);
  bool still;
  {
    UiLock lock(ui_mutex());
    // The new focus was stored before WM_KILLFOCUS went out, and that handler may have moved it
    // on. WM_SETFOCUS is then left out, since this window no longer has the focus.
    still = t.focus == window;
  }
  if (window != 0 && still && IsWindow(window)) SendMessageA(window, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  return true;
}

// Stores the new active window first, then tells the old one, drops a focus that lies outside the
// new window, and tells the new one last. Its default WM_ACTIVATE handler can then take the free
// focus. A window of 0 leaves the thread with no active window.
void change_active(ThreadState& t, HWND window) {
  HWND old;
  HWND focus_to_drop = 0;
  {
    UiLock lock(ui_mutex());
    old = t.active;
    if (old == window) return;
    t.active = window;
    if (t.focus != 0) {
      Window* f = window_of_quiet(t.focus);
      if (f == nullptr || window == 0 || !within(f, window)) focus_to_drop = t.focus;
    }
    if (Window* w = window_of_quiet(window)) {
      // The active window comes to the top.
      auto& list = w->parent->children;
      // The front of the child list is the top of the stacking order, so moving the window there
      // raises it above its siblings.
      std::erase(list, w);
      list.insert(list.begin(), w);
      layout_changed();
      display_note(w);
      display_activate(window);
    }
  }
  if (old != 0 && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(window));
  }
  if (focus_to_drop != 0) {
    bool same;
    {
      UiLock lock(ui_mutex());
      // The handlers of the old window may have set another focus by now; only the one found
      // outside is dropped.
      same = t.focus == focus_to_drop;
    }
    if (same) change_focus(t, 0);
  }
  if (window != 0 && IsWindow(window)) {
    SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old));
  }
}

}  // namespace

// Takes capture, focus and activation away from a window that goes. Capture and focus are also
// taken from its descendants; activation is compared with the window itself, because only
// top-level windows become active. The shared pointer keeps the thread state alive while messages
// are sent.
void release_focus_from(HWND window, bool destroyed) {
  std::shared_ptr<ThreadState> t;
  HWND capture = 0, focus = 0, active = 0, next_active = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    t = w->thread.lock();
    if (!t) return;
    if (Window* c = window_of_quiet(t->capture); c != nullptr && within(c, window)) capture = t->capture;
    if (Window* f = window_of_quiet(t->focus); f != nullptr && within(f, window)) focus = t->focus;
    if (t->active == window) {
      active = window;
      // The owner takes over when it can.
      if (Window* o = window_of_quiet(w->owner);
          o != nullptr && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
        // An owner that is hidden or disabled is passed over, and next_active stays 0.
        next_active = o->handle;
      }
    }
  }
  (void)destroyed;
  if (capture != 0) {
    {
      // Cleared before the message, so a handler that calls GetCapture already sees 0.
      UiLock lock(ui_mutex());
      t->capture = 0;
    }
    SendMessageA(capture, WM_CAPTURECHANGED, 0, 0);
  }
  // may_refuse stays false here, so a hook is told but cannot keep the focus on the window.
  if (focus != 0) change_focus(*t, 0);
  if (active != 0) change_active(*t, next_active);
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Returns the earlier focus, and 0 on failure as well as when there was none. Focus is kept per
// thread, so a window of another thread is refused. A focus of 0 drops the focus and leaves the
// active window as it is.
HWND SetFocus(HWND window) {
  auto t = current_thread();
  HWND top = 0;
  HWND old;
  {
    UiLock lock(ui_mutex());
    old = t->focus;
    if (window != 0) {
      Window* w = window_of(window);
      if (w == nullptr) return 0;
      if (w->thread_id != t->thread_id) return zwin::fail(ERROR_ACCESS_DENIED), 0;
      if (w->style & WS_DISABLED) return 0;
      top = top_level_of(w)->handle;
      if (top == desktop_handle()) return 0;
    }
  }
  // Activation comes first. The default WM_ACTIVATE handler may put the focus on the top-level
  // window for a moment, and change_focus then moves it to the wanted one. The value returned was
  // read before all this.
  if (top != 0 && top != GetActiveWindow()) change_active(*t, top);
  if (!change_focus(*t, window, true)) return 0;
  return old;
}

// A stored handle whose window no longer exists reads as 0.
HWND GetFocus(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return window_of_quiet(t->focus) ? t->focus : 0;
}

HWND SetActiveWindow(HWND window) {
  auto t = current_thread();
  HWND old;
  {
    UiLock lock(ui_mutex());
    old = t->active;
    if (window != 0) {
      Window* w = window_of(window);
      if (w == nullptr) return 0;
      if (w->thread_id != t->thread_id) return zwin::fail(ERROR_ACCESS_DENIED), 0;
      // A child stands for its top-level window, since just those are activated.
      window = top_level_of(w)->handle;
      if (window == desktop_handle()) return 0;
    }
  }
  change_active(*t, window);
  return old;
}

HWND GetActiveWindow(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return window_of_quiet(t->active) ? t->active : 0;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

// Activation is per thread, so two threads can get different answers here.
HWND GetForegroundWindow(void) { return GetActiveWindow(); }

HWND SetCapture(HWND window) {
  auto t = current_thread();
  HWND old;
  {
    UiLock lock(ui_mutex());
    if (window_of(window) == nullptr) return 0;
    old = t->capture;
    // The new holder is stored before the old one hears of it. Capturing again with the same
    // window sends no message, so a drag in progress on that window is not ended by it.
    t->capture = window;
  }
  if (old != 0 && old != window && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(window));
  return old;
}

// Clears the capture before telling its holder, so the handler sees it gone. Without a capture
// nothing is sent, and the answer is still TRUE.
BOOL ReleaseCapture(void) {
  auto t = current_thread();
  HWND old;
  {
    UiLock lock(ui_mutex());
    old = t->capture;
    t->capture = 0;
  }
  if (old != 0 && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return window_of_quiet(t->capture) ? t->capture : 0;
}

}  // extern "C"
