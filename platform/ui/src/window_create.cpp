// Creating and destroying windows.

#include <algorithm>
#include <cstring>

#include "gdi/surface.h"
#include "display_link.h"
#include "other_processes.h"
#include "ui_core.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/system.h"
#include "win/ui/paint.h"

namespace zwin::ui {

// Builds a window, runs its creation messages, and takes windows down again. CreateWindowExA links
// and registers the record under the ui lock, then sends messages with the lock released, looking
// the handle up again afterwards because a procedure may have destroyed the window. DestroyWindow
// hides the window, destroys the windows it owns, then sends WM_DESTROY from parent to child and
// WM_NCDESTROY from child to parent. finish_window is the last step for each record and takes it
// out of the tree, its thread and the registry.
void register_window(const std::shared_ptr<Window>& w);
void unregister_window(HWND handle);

namespace {

// Counts default placements; changed under the ui lock.
int g_cascade = 0;

// Windows makes overlapped windows clip their siblings and have a caption.
DWORD fix_style(DWORD style) {
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  return style;
}

// x alone decides whether both coordinates are defaulted, and cx does the same for both sizes.
// Successive defaulted windows go to 24, 48 and so on up to 192, then start again at 24.
void place_default(Window* w, bool child, int& x, int& y, int& cx, int& cy) {
  if (child) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
    return;
  }
  if (x == CW_USEDEFAULT) {
    x = y = 24 + 24 * (g_cascade++ % 8);
  }
  if (cx == CW_USEDEFAULT) {
    cx = 640;
    cy = 480;
  }
  (void)w;
}

// Collects handles rather than pointers, because the procedures called while the list is worked
// through may destroy windows in it.
void collect_preorder(Window* w, std::vector<HWND>& out) {
  out.push_back(w->handle);
  for (Window* c : w->children) collect_preorder(c, out);
}

void collect_postorder(Window* w, std::vector<HWND>& out) {
  for (Window* c : w->children) collect_postorder(c, out);
  out.push_back(w->handle);
}

}  // namespace

// Clears the links that other windows hold to w; w's own parent and children fields are left for
// the caller to reset.
void detach_from_tree(Window* w) {
  if (w->parent != nullptr) std::erase(w->parent->children, w);
  for (Window* c : w->children) c->parent = nullptr;
}

// Frees a window's record after WM_NCDESTROY (or without messages). Caller
// holds the lock.
void finish_window(Window* w) {
  // unregister_window drops the registry's reference, so without this one w could be freed inside
  // the function.
  std::shared_ptr<Window> keep = w->shared_from_this();
  display_forget(w);
  // Children made during destruction go without messages.
  std::vector<Window*> rest = w->children;
  for (Window* c : rest) {
    c->destroying = true;
    finish_window(c);
  }
  if (w->parent != nullptr) {
    RECT area = w->rect;
    Window* parent = w->parent;
    std::erase(parent->children, w);
    // w is already out of the parent's children here, so the area it covered is repainted without
    // it. rect is in the parent's client coordinates, as invalidate expects.
    if ((w->style & WS_VISIBLE) && parent != desktop()) invalidate(parent, &area, true, -1);
  }
  // Clears what the thread's record still says about this handle, so that timers, painting and
  // focus no longer refer to it. Skipped when the record is gone.
  if (auto t = w->thread.lock()) {
    kill_window_timers(*t, w->handle);
    t->paint_pending.erase(w->handle);
    if (t->focus == w->handle) t->focus = 0;
    if (t->active == w->handle) t->active = 0;
    if (t->capture == w->handle) t->capture = 0;
    std::erase(t->modal_dialogs, w->handle);
  }
  if (w->cls) --w->cls->windows;
  w->parent = nullptr;
  w->children.clear();
  w->control.reset();
  unregister_window(w->handle);
  layout_changed();
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE in that order, then shows the
// window if asked. Returns 0 when a lookup fails, a procedure refuses, or the window is gone by
// the end.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  display_open_from_environment();
  std::shared_ptr<ThreadState> thread = current_thread();
  auto w = std::make_shared<Window>();
  HWND owner = 0;
  bool top_level = false;
  {
    UiLock lock(ui_mutex());
    Window* parent_window = nullptr;
    bool message_only = parent == HWND_MESSAGE;
    if (style & WS_CHILD) {
      if (parent == 0) return zwin::fail(ERROR_TLW_WITH_WSCHILD), 0;
      parent_window = window_of(parent);
      if (parent_window == nullptr) return 0;
    } else {
      parent_window = desktop();
      if (parent != 0 && !message_only) {
        Window* p = window_of(parent);
        if (p == nullptr) return 0;
        // A child passed as parent is replaced by its top-level window, so a child never becomes
        // the owner.
        owner = top_level_of(p)->handle;
      }
    }
    auto cls = find_class(class_name, instance);
    if (!cls) return zwin::fail(ERROR_CANNOT_FIND_WND_CLASS), 0;
    if (message_only) style &= ~WS_VISIBLE;

    w->cls = cls;
    // The window starts hidden whatever was asked; ShowWindow at the end makes it visible, after
    // the creation messages.
    w->style = fix_style(style) & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->id = (style & WS_CHILD) ? static_cast<UINT_PTR>(menu) : 0;
    w->instance = instance;
    w->proc = cls->proc;
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    w->parent = parent_window;
    w->owner = owner;
    w->thread_id = thread->thread_id;
    w->thread = thread;
    w->message_only = message_only;
    place_default(w.get(), (style & WS_CHILD) != 0, x, y, width, height);
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    w->rect = RECT{x, y, x + width, y + height};
    // Provisional: the whole window counts as client area until WM_NCCALCSIZE has been answered.
    w->client = RECT{0, 0, width, height};
    w->handle = zwin_handle_register(ZWIN_KIND_WINDOW, w.get());
    if (w->handle == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
    // New top-level windows go to the front of the z-order and children to the back. The surface
    // is at least 1 by 1 even for an empty window.
    if (parent_window == desktop()) {
      top_level = !message_only;
      w->backing = Surface::make(std::max(width, 1), std::max(height, 1), 24);
      parent_window->children.insert(parent_window->children.begin(), w.get());
    } else {
      parent_window->children.push_back(w.get());
    }
    ++cls->windows;
    register_window(w);
    layout_changed();
    display_note(w.get());
  }
  HWND handle = w->handle;
  if (top_level) zwin::ui::publish_windows();  // other processes of the user may look for it

  // Position and size are the resolved values, with defaults filled in and negative sizes raised
  // to 0, while style is the caller's, without the bits fix_style adds.
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  // A zero answer refuses the window. It then gets WM_NCDESTROY without a WM_DESTROY, and its
  // record is freed here.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(handle)) {
      SendMessageA(handle, WM_NCDESTROY, 0, 0);
      UiLock lock(ui_mutex());
      if (Window* gone = window_of_quiet(handle)) finish_window(gone);
    }
    return 0;
  }
  {
    // The frame decides the client area.
    RECT r;
    {
      UiLock lock(ui_mutex());
      Window* cw = window_of_quiet(handle);
      if (cw == nullptr) return 0;
      r = cw->rect;
    }
    NCCALCSIZE_PARAMS calc{};
    calc.rgrc[0] = r;
    SendMessageA(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc.rgrc[0]));
    UiLock lock(ui_mutex());
    Window* cw = window_of_quiet(handle);
    if (cw == nullptr) return 0;
    RECT c = calc.rgrc[0];
    // Turns the answer into window coordinates: a window at (100, 50) answered with {104, 73, 396,
    // 246} gets the client {4, 23, 296, 196}. The max calls keep width and height from going
    // negative.
    cw->client = RECT{c.left - r.left, c.top - r.top, std::max(c.left, c.right) - r.left,
                      std::max(c.top, c.bottom) - r.top};
    layout_changed();
  }
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  RECT client{};
  POINT origin{};
  {
    UiLock lock(ui_mutex());
    Window* cw = window_of_quiet(handle);
    if (cw == nullptr) return 0;
    cw->created = true;
    client = cw->client;
    // In the parent's client coordinates for a child, in screen coordinates for a top-level
    // window.
    origin = POINT{cw->rect.left + client.left, cw->rect.top + client.top};
  }
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if ((style & WS_VISIBLE) && IsWindow(handle)) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : 0;
}

BOOL DestroyWindow(HWND window) {
  std::vector<HWND> owned;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    if (w == desktop() || w->thread_id != GetCurrentThreadId()) return zwin::fail(ERROR_ACCESS_DENIED);
    // A procedure may call DestroyWindow again while handling the messages below; this ends that
    // nested call at once.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Hidden first, without messages; what it covered gets painted.
    if (w->style & WS_VISIBLE) {
      w->style &= ~WS_VISIBLE;
      if (w->parent != nullptr && w->parent != desktop()) {
        RECT area = w->rect;
        invalidate(w->parent, &area, true, -1);
      }
      layout_changed();
      display_note(w);
    }
    // Handles are gathered first because destroying an owned window changes the desktop's
    // children. Windows owned in turn by those are reached by the recursion.
    for (Window* top : desktop()->children) {
      if (top->owner == window && !top->destroying) owned.push_back(top->handle);
    }
  }
  for (HWND o : owned) DestroyWindow(o);
  release_focus_from(window, true);

  std::vector<HWND> pre, post;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return TRUE;
    collect_preorder(w, pre);
  }
  for (HWND h : pre) {
    {
      UiLock lock(ui_mutex());
      Window* c = window_of_quiet(h);
      if (c == nullptr) continue;
      c->destroying = true;
    }
    SendMessageA(h, WM_DESTROY, 0, 0);
  }
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return TRUE;
    // Collected afresh, since WM_DESTROY handlers may have added or removed children.
    collect_postorder(w, post);
  }
  for (HWND h : post) {
    if (!IsWindow(h)) continue;
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    UiLock lock(ui_mutex());
    if (Window* c = window_of_quiet(h)) finish_window(c);
  }
  return TRUE;
}

// Stays TRUE during WM_DESTROY and WM_NCDESTROY, until finish_window unregisters the handle. The
// last error is left alone.
BOOL IsWindow(HWND window) {
  UiLock lock(ui_mutex());
  return window_of_quiet(window) != nullptr ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD process) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  if (process != nullptr) *process = GetCurrentProcessId();
  return w->thread_id;
}

}  // extern "C"
