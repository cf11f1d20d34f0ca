// Creating and destroying windows.

#include <algorithm>
#include <cstring>

#include "../gdi/surface.h"
#include "../display_link.h"
#include "../messages/other_processes.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/system.h"
#include "win/ui/paint.h"

namespace zwin::ui {

void register_window(const std::shared_ptr<Window>& w);
void unregister_window(HWND handle);

namespace {

// Counts the default placements of top-level windows; changed under the lock that make_record
// holds.
int g_cascade = 0;

// Windows makes overlapped windows clip their siblings and have a caption.
DWORD fix_style(DWORD style) {
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  return style;
}

// The x and cx values decide for their pairs: when x is CW_USEDEFAULT, y is replaced whatever it
// was, and likewise cy with cx.
void place_default(Window* w, bool child, int& x, int& y, int& cx, int& cy) {
  if (child) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
    return;
  }
  if (x == CW_USEDEFAULT) {
    // Eight steps down the diagonal, 24, 48 and so on to 192, and then 24 again.
    x = y = 24 + 24 * (g_cascade++ % 8);
  }
  if (cx == CW_USEDEFAULT) {
    cx = 640;
    cy = 480;
  }
  (void)w;
}

// Lists the window and its descendants, parents first. Handles are gathered rather than pointers
// because the messages sent afterwards may destroy any of these windows. The caller holds the
// lock.
void collect_preorder(Window* w, std::vector<HWND>& out) {
  out.push_back(w->handle);
  for (Window* c : w->children) collect_preorder(c, out);
}

// The same with children before their parent, so a record is finished only after those below it.
void collect_postorder(Window* w, std::vector<HWND>& out) {
  for (Window* c : w->children) collect_postorder(c, out);
  out.push_back(w->handle);
}

// What CreateWindowExA was asked for, as the record of the window is made.
struct CreateRequest {
  DWORD ex_style;
  LPCSTR class_name;
  DWORD style;
  int x, y, width, height;
  HWND parent;
  HMENU menu;
  HINSTANCE instance;
};

// The window's parent in the tree and its owner: a child's parent, or the
// desktop for a top-level window owned by its parent's top-level window.
// False (with the error set) when the parent does not do.
bool place_in_tree(const CreateRequest& r, bool message_only, Window** parent_window, HWND* owner) {
  if (r.style & WS_CHILD) {
    if (r.parent == 0) return zwin::fail(ERROR_TLW_WITH_WSCHILD), false;
    *parent_window = window_of(r.parent);
    return *parent_window != nullptr;
  }
  *parent_window = desktop();
  // A parent that is itself a child is replaced by its top-level window, so an owner is a
  // top-level window. Message-only windows get no owner.
  if (r.parent != 0 && !message_only) {
    Window* p = window_of(r.parent);
    if (p == nullptr) return false;
    *owner = top_level_of(p)->handle;
  }
  return true;
}

// Makes the window's record and links it into the tree, not yet visible;
// the request's size is the one placed. 0 (with the error set) on failure.
HWND make_record(const std::shared_ptr<Window>& w, CreateRequest& r, const std::shared_ptr<ThreadState>& thread,
                 HWND* owner, bool* top_level) {
  UiLock lock(ui_mutex());
  Window* parent_window = nullptr;
  const bool message_only = r.parent == HWND_MESSAGE;
  if (!place_in_tree(r, message_only, &parent_window, owner)) return 0;
  auto cls = find_class(r.class_name, r.instance);
  if (!cls) return zwin::fail(ERROR_CANNOT_FIND_WND_CLASS), 0;
  // Changes the request itself, so CreateWindowExA will not show the window at its end either.
  if (message_only) r.style &= ~WS_VISIBLE;

  w->cls = cls;
  // The window starts hidden even when WS_VISIBLE was asked for; the request keeps the bit, and
  // CreateWindowExA shows the window once its creation messages are done.
  w->style = fix_style(r.style) & ~WS_VISIBLE;
  w->ex_style = r.ex_style;
  // For a child, the menu argument carries its identifier.
  w->id = (r.style & WS_CHILD) ? static_cast<UINT_PTR>(r.menu) : 0;
  w->instance = r.instance;
  w->proc = cls->proc;
  w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
  w->parent = parent_window;
  w->owner = *owner;
  w->thread_id = thread->thread_id;
  w->thread = thread;
  w->message_only = message_only;
  place_default(w.get(), (r.style & WS_CHILD) != 0, r.x, r.y, r.width, r.height);
  r.width = std::max(r.width, 0);
  r.height = std::max(r.height, 0);
  w->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  // Until WM_NCCALCSIZE is answered, the client area is the whole window.
  w->client = RECT{0, 0, r.width, r.height};
  // Registered before the window is linked or counted, so a failure here leaves the tree and the
  // class as they were.
  w->handle = zwin_handle_register(ZWIN_KIND_WINDOW, w.get());
  if (w->handle == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  if (parent_window == desktop()) {
    *top_level = !message_only;
    // Only windows directly under the desktop get pixels of their own; children paint on their
    // top-level window's surface. An empty window still gets a surface of 1 by 1.
    w->backing = Surface::make(std::max(r.width, 1), std::max(r.height, 1), 24);
    parent_window->children.insert(parent_window->children.begin(), w.get());
  } else {
    parent_window->children.push_back(w.get());
  }
  ++cls->windows;
  register_window(w);
  layout_changed();
  display_note(w.get());
  return w->handle;
}

// The frame decides the client area (WM_NCCALCSIZE). False when the window
// went meanwhile.
bool ask_client_area(HWND handle) {
  RECT r;
  {
    // The lock is held only to read the rectangle, not while the window procedure runs. The
    // procedure may destroy the window, so it is looked up again by handle afterwards.
    UiLock lock(ui_mutex());
    Window* cw = window_of_quiet(handle);
    if (cw == nullptr) return false;
    r = cw->rect;
  }
  NCCALCSIZE_PARAMS calc{};
  calc.rgrc[0] = r;
  SendMessageA(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc.rgrc[0]));
  UiLock lock(ui_mutex());
  Window* cw = window_of_quiet(handle);
  if (cw == nullptr) return false;
  RECT c = calc.rgrc[0];
  // Turns the answer into coordinates relative to the window's corner: a window at (100, 100)
  // whose answer starts at (104, 130) gets a client area starting at (4, 30). The maximum keeps an
  // inverted answer from giving a negative width or height.
  cw->client =
      RECT{c.left - r.left, c.top - r.top, std::max(c.left, c.right) - r.left, std::max(c.top, c.bottom) - r.top};
  layout_changed();
  return true;
}

// A created window is told its size and place. False when it went meanwhile.
bool announce_created(HWND handle) {
  RECT client{};
  POINT origin{};
  {
    UiLock lock(ui_mutex());
    Window* cw = window_of_quiet(handle);
    if (cw == nullptr) return false;
    cw->created = true;
    client = cw->client;
    // WM_MOVE reports the corner of the client area, not of the window: 100 + 4 and 100 + 30 in
    // the example above.
    origin = POINT{cw->rect.left + client.left, cw->rect.top + client.top};
  }
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  return true;
}

}  // namespace

// The parent forgets the window and the children lose their parent, but the window's own parent
// and children fields stay as they were.
void detach_from_tree(Window* w) {
  if (w->parent != nullptr) std::erase(w->parent->children, w);
  for (Window* c : w->children) c->parent = nullptr;
}

// Frees a window's record after WM_NCDESTROY (or without messages). Caller
// holds the lock.
void finish_window(Window* w) {
  // Holds the record until the function ends, even if unregister_window drops the last other
  // reference.
  std::shared_ptr<Window> keep = w->shared_from_this();
  display_forget(w);
  // Children made during destruction go without messages.
  std::vector<Window*> rest = w->children;
  // Walks a copy, because each finished child erases itself from w->children.
  for (Window* c : rest) {
    c->destroying = true;
    finish_window(c);
  }
  if (w->parent != nullptr) {
    RECT area = w->rect;
    Window* parent = w->parent;
    std::erase(parent->children, w);
    // DestroyWindow has already hidden the window it was called for and had its area painted; this
    // serves descendants that still carry WS_VISIBLE.
    if ((w->style & WS_VISIBLE) && parent != desktop()) invalidate(parent, &area, true, -1);
  }
  // The thread's state may be gone already. If it is not, nothing in it may go on naming the dead
  // handle.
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

// Makes the record, then sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE in that
// order, and shows the window last. Any handler may destroy the window, so from here on it is
// known by its handle and checked again between steps.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  display_open_from_environment();
  std::shared_ptr<ThreadState> thread = current_thread();
  auto w = std::make_shared<Window>();
  HWND owner = 0;
  bool top_level = false;
  CreateRequest request{ex_style, class_name, style, x, y, width, height, parent, menu, instance};
  const HWND handle = make_record(w, request, thread, &owner, &top_level);
  if (handle == 0) return 0;
  if (top_level) zwin::ui::publish_windows();  // other processes of the user may look for it

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = (request.style & WS_CHILD) ? parent : owner;
  cs.cx = request.width;
  cs.cy = request.height;
  cs.x = request.x;
  cs.y = request.y;
  cs.style = static_cast<LONG>(request.style);
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  // A refusal here ends with WM_NCDESTROY alone, without WM_DESTROY; a refusal of WM_CREATE goes
  // through the whole of DestroyWindow.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(handle)) {
      SendMessageA(handle, WM_NCDESTROY, 0, 0);
      UiLock lock(ui_mutex());
      if (Window* gone = window_of_quiet(handle)) finish_window(gone);
    }
    return 0;
  }
  if (!ask_client_area(handle)) return 0;
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  if (!announce_created(handle)) return 0;
  if ((request.style & WS_VISIBLE) && IsWindow(handle)) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : 0;
}

// Hides the window, destroys the windows it owns, then sends WM_DESTROY from the top down and
// WM_NCDESTROY from the bottom up. For P with children A and B that is P, A, B and then A, B, P.
// Only the thread that created the window may do this.
BOOL DestroyWindow(HWND window) {
  std::vector<HWND> owned;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    if (w == desktop() || w->thread_id != GetCurrentThreadId()) return zwin::fail(ERROR_ACCESS_DENIED);
    // A handler that calls DestroyWindow again for a window already on its way out gets TRUE and
    // starts nothing new.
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
    for (Window* top : desktop()->children) {
      if (top->owner == window && !top->destroying) owned.push_back(top->handle);
    }
  }
  // Called after the lock is released, since each call sends messages of its own.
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
      // An earlier handler in this loop may have destroyed the window.
      if (c == nullptr) continue;
      c->destroying = true;
    }
    SendMessageA(h, WM_DESTROY, 0, 0);
  }
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return TRUE;
    // Collected afresh, because the WM_DESTROY handlers may have added or removed children.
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

BOOL IsWindow(HWND window) {
  UiLock lock(ui_mutex());
  // The answer holds only for the moment: the lock is released on return.
  return window_of_quiet(window) != nullptr ? TRUE : FALSE;
}

// Answers the creating thread, as make_record noted it. On failure it answers 0 and leaves
// `process` untouched.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD process) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  if (process != nullptr) *process = GetCurrentProcessId();
  return w->thread_id;
}

}  // extern "C"
