// The parent and owner trees, enumeration and search.

#include <strings.h>

#include <algorithm>

#include "../gdi/surface.h"
#include "../display_link.h"
#include "../messages/other_processes.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/system.h"

namespace zwin::ui {
namespace {

// A null class name or title matches anything; given both, both must fit. The null test on the
// class comes first because IS_INTRESOURCE also accepts null, which would then be compared as atom
// 0.
bool matches(const Window* w, LPCSTR class_name, LPCSTR title) {
  if (class_name != nullptr) {
    if (IS_INTRESOURCE(class_name)) {
      if (!w->cls || w->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name))) return false;
    } else if (!w->cls || ::strcasecmp(w->cls->name.c_str(), class_name) != 0) {
      return false;
    }
  }
  // Compares the whole text without regard to case: "NOTEPAD" finds "Notepad", but "Note" does
  // not.
  return title == nullptr || ::strcasecmp(w->text.c_str(), title) == 0;
}

// Lists a window before its own children, with siblings in z-order: A with child A1, followed by
// B, gives A, A1, B. The caller holds the lock.
void collect_descendants(const Window* w, std::vector<HWND>& out) {
  for (const Window* c : w->children) {
    out.push_back(c->handle);
    collect_descendants(c, out);
  }
}

// Runs the callback over a list of handles copied earlier, with no lock held, so the callback may
// create or destroy windows without upsetting the loop.
BOOL walk(const std::vector<HWND>& handles, WNDENUMPROC proc, LPARAM param) {
  for (HWND h : handles) {
    // An earlier callback may have destroyed this window.
    if (!IsWindow(h)) continue;
    if (!proc(h, param)) return FALSE;
  }
  return TRUE;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HWND GetParent(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  if (w->style & WS_CHILD) return w->parent != nullptr ? w->parent->handle : 0;
  // An owner is reported only for WS_POPUP windows; an owned window without that bit gives 0,
  // though GW_OWNER still names its owner.
  return (w->style & WS_POPUP) ? w->owner : 0;
}

// Moves a window to another parent, or to the desktop for 0, and returns the old parent's handle.
// The WS_CHILD bit is not touched, and GetParent and IsChild go by that bit.
HWND SetParent(HWND child, HWND parent) {
  UiLock lock(ui_mutex());
  Window* w = window_of(child);
  if (w == nullptr || w == desktop()) return 0;
  Window* p = parent == 0 ? desktop() : window_of(parent);
  if (p == nullptr) return 0;
  // Climbs from the new parent to the root. Meeting the window itself would mean putting it under
  // itself or one of its descendants, which would close the tree into a loop.
  for (Window* a = p; a != nullptr; a = a->parent) {
    if (a == w) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
  Window* old = w->parent;
  HWND old_handle = old != nullptr ? old->handle : 0;
  // A top-level window that becomes a child leaves the display while it is
  // still top-level (the display knows only top-level windows): its own
  // window there goes, and the new parent's window shows it from now on.
  if (old == desktop() && p != desktop()) display_forget(w);
  if (old != nullptr) {
    if (w->style & WS_VISIBLE) {
      RECT area = w->rect;
      // The old parent must repaint the place the window leaves. `area` is in that parent's
      // coordinates, so it belongs to the old parent and not to the new one.
      if (old != desktop()) invalidate(old, &area, true, -1);
    }
    std::erase(old->children, w);
  }
  w->parent = p;
  // The front of the list is the top of the z-order, so the window arrives above its new siblings.
  p->children.insert(p->children.begin(), w);
  // A window has its own surface while it sits directly under the desktop. One is made on arrival
  // there, at least 1 by 1, and dropped below when the window goes under another parent.
  if (p == desktop() && !w->backing) {
    w->backing = Surface::make(std::max<LONG>(w->rect.right - w->rect.left, 1),
                               std::max<LONG>(w->rect.bottom - w->rect.top, 1), 24);
  }
  if (p != desktop()) w->backing.reset();
  layout_changed();
  display_note(w);
  invalidate_all(w);
  return old_handle == desktop_handle() ? desktop_handle() : old_handle;
}

HWND GetAncestor(HWND window, UINT flags) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr || w == desktop()) return 0;
  switch (flags) {
    case GA_PARENT:
      return w->parent != nullptr ? w->parent->handle : 0;
    case GA_ROOT:
      return top_level_of(w)->handle;
    case GA_ROOTOWNER: {
      Window* top = top_level_of(w);
      // Alternates between climbing to the top-level window and stepping to its owner. A dialog
      // owned by a control inside a main window thus leads to that main window. An owner handle
      // that no longer resolves ends the climb at the last window found.
      while (top->owner != 0) {
        Window* o = window_of_quiet(top->owner);
        if (o == nullptr) break;
        top = top_level_of(o);
      }
      return top->handle;
    }
    default:
      return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
}

HWND GetWindow(HWND window, UINT relation) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  // These relations need no siblings and so also work for a window without a parent. The rest
  // depend on its place in the parent's list and are handled by the second switch.
  switch (relation) {
    case GW_CHILD:
      return w->children.empty() ? 0 : w->children.front()->handle;
    case GW_OWNER:
      return w->owner;
    case GW_ENABLEDPOPUP:
      // Takes the uppermost visible and enabled window owned directly by this one; popups owned by
      // popups are not followed.
      for (Window* top : desktop()->children) {
        if (top->owner == window && (top->style & WS_VISIBLE) && !(top->style & WS_DISABLED)) return top->handle;
      }
      return 0;
    default:
      break;
  }
  if (w->parent == nullptr) return 0;
  const auto& siblings = w->parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), w);
  if (it == siblings.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front()->handle;
    case GW_HWNDLAST:
      return siblings.back()->handle;
    case GW_HWNDNEXT:
      // Next means one step down in the z-order, as the front of the list is the top. At either
      // end the answer is 0.
      return it + 1 == siblings.end() ? 0 : (*(it + 1))->handle;
    case GW_HWNDPREV:
      return it == siblings.begin() ? 0 : (*(it - 1))->handle;
    default:
      return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
}

HWND GetTopWindow(HWND parent) {
  UiLock lock(ui_mutex());
  Window* p = parent == 0 ? desktop() : window_of(parent);
  if (p == nullptr) return 0;
  for (Window* c : p->children) {
    // Message-only windows also sit in the desktop's list but have no place in the visible order.
    if (!c->message_only) return c->handle;
  }
  return 0;
}

HWND GetDesktopWindow(void) { return desktop_handle(); }

BOOL IsChild(HWND parent, HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  Window* p = window_of_quiet(parent);
  if (w == nullptr || p == nullptr) return FALSE;
  // Climbs only while WS_CHILD is set, so the path stops at a popup or top-level window and does
  // not run on to the desktop from there. A window is not its own child.
  for (Window* a = w; a != nullptr && (a->style & WS_CHILD); a = a->parent) {
    if (a->parent == p) return TRUE;
  }
  return FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  // Handles are gathered under the lock and the callbacks run after it is released;
  // EnumChildWindows and EnumThreadWindows work the same way.
  std::vector<HWND> handles;
  {
    UiLock lock(ui_mutex());
    for (Window* w : desktop()->children) {
      if (!w->message_only) handles.push_back(w->handle);
    }
  }
  return walk(handles, proc, param);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::vector<HWND> handles;
  {
    UiLock lock(ui_mutex());
    Window* p = parent == 0 ? desktop() : window_of(parent);
    if (p == nullptr) return FALSE;
    collect_descendants(p, handles);
  }
  return walk(handles, proc, param);
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::vector<HWND> handles;
  {
    UiLock lock(ui_mutex());
    for (Window* w : desktop()->children) {
      if (w->thread_id == thread && !w->message_only) handles.push_back(w->handle);
    }
  }
  // walk returns TRUE for an empty list, so a thread without windows has to be reported here.
  if (handles.empty()) return FALSE;
  return walk(handles, proc, param);
}

HWND FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR title) {
  UiLock lock(ui_mutex());
  // Message-only windows hang under the desktop as well and are told apart by their flag, so
  // HWND_MESSAGE searches the same list with the filter reversed.
  bool message_only = parent == HWND_MESSAGE;
  Window* p = (parent == 0 || message_only) ? desktop() : window_of(parent);
  if (p == nullptr) return 0;
  bool started = after == 0;
  for (Window* c : p->children) {
    if (!started) {
      // The search begins behind `after`, which is itself skipped. If `after` is not a child of
      // this parent, nothing is found.
      started = c->handle == after;
      continue;
    }
    if (p == desktop() && c->message_only != message_only) continue;
    if (matches(c, class_name, title)) return c->handle;
  }
  // Finding nothing is not an error, and the cleared last error says so.
  SetLastError(0);
  return 0;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  // Windows of this process come first. The lock taken by the local search is already released
  // when other processes are asked.
  const HWND local = FindWindowExA(0, 0, class_name, title);
  return local != 0 ? local : zwin::ui::find_in_other_processes(class_name, title);
}

}  // extern "C"
