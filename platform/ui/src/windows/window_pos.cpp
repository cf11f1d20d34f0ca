// Position, size and z-order of windows; coordinates between windows.

#include <algorithm>

#include "../display_link.h"
#include "nonclient.h"
#include "../gdi/surface.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/ui/paint.h"

namespace zwin::ui {
namespace {

// Windows' own flags for a move that keeps the client's size or place.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Moves a window within its parent's list, whose front is the top of the z-order. In A, B, C,
// placing C after A gives A, C, B. A window without a parent has no siblings and stays as it is.
void reorder(Window* w, HWND after) {
  Window* parent = w->parent;
  if (parent == nullptr) return;
  auto& list = parent->children;
  // Taken out before the search, so the window is never listed twice. If `after` names the window
  // itself, it is no longer found and the window goes to the front.
  std::erase(list, w);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(list.begin(), w);
  } else if (after == HWND_BOTTOM) {
    list.push_back(w);
  } else {
    auto it = std::find_if(list.begin(), list.end(), [after](Window* c) { return c->handle == after; });
    // it + 1 puts the window directly beneath `after`; an unknown handle means the top.
    list.insert(it == list.end() ? list.begin() : it + 1, w);
  }
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Works in stages: fill a WINDOWPOS, let the window edit it, work out the new client area, apply
// z-order and visibility, then report. The lock is released around each message, since the window
// procedure runs then and may destroy the window. That is why every locked block looks the window
// up again and gives up if it has gone.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  WINDOWPOS pos{};
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr || w == desktop()) return FALSE;
    pos.hwnd = window;
    pos.hwndInsertAfter = insert_after;
    // Under SWP_NOMOVE and SWP_NOSIZE the present values are filled in, so the handler sees real
    // numbers and the code below can use pos without testing these flags again.
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(width, 0);
    pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(height, 0);
    pos.flags = flags;
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have changed the flags as well as the position, so from here on `pos` counts,
  // not the arguments.
  flags = pos.flags;

  RECT old_rect{}, new_rect{}, old_client{};
  bool was_visible = false, visible = false, sized = false, moved = false;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    old_rect = w->rect;
    old_client = w->client;
    was_visible = (w->style & WS_VISIBLE) != 0;
    // Clamped a second time because the handler can write a negative size: x 10 with cx -5 gives a
    // right edge of 10.
    new_rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
            (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
    moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  }
  // SWP_FRAMECHANGED forces the calculation even when the rectangle is unchanged, as a new style
  // may need a different frame.
  if (sized || moved || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS calc{};
    // Goes in as the proposed window rectangle and comes back as the client area, in the same
    // coordinates.
    calc.rgrc[0] = new_rect;
    calc.rgrc[1] = old_rect;
    calc.rgrc[2] = old_client;
    calc.lppos = &pos;
    SendMessageA(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&calc));
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    RECT c = calc.rgrc[0];
    w->rect = new_rect;
    // The client area is stored relative to the window's own corner. A window at 100,50 with a
    // client area from 104,70 to 296,190 stores 4,20,196,140. The max keeps right and bottom from
    // falling before left and top when the frame is larger than the window.
    w->client = RECT{c.left - new_rect.left, c.top - new_rect.top, std::max(c.left, c.right) - new_rect.left,
                     std::max(c.top, c.bottom) - new_rect.top};
    if (sized && w->backing) {
      // The surface is replaced rather than stretched, so the old pixels are gone and a visible
      // window is invalidated below unless SWP_NOREDRAW is set. At least 1 by 1 is asked for, even
      // when the window has no area.
      w->backing = Surface::make(std::max<LONG>(new_rect.right - new_rect.left, 1),
                                 std::max<LONG>(new_rect.bottom - new_rect.top, 1), 24);
    }
  }
  bool activate = false;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
      // Uses the neighbour the handler left in pos. Only HWND_TOPMOST and HWND_NOTOPMOST touch the
      // topmost bit; other positions leave it as it was.
      reorder(w, pos.hwndInsertAfter);
      if (pos.hwndInsertAfter == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
    }
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    // Comes after the show flag, so hiding wins when both are given.
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    visible = (w->style & WS_VISIBLE) != 0;
    layout_changed();
    bool top = is_top_level(w);
    if (!(flags & SWP_NOREDRAW)) {
      Window* parent = w->parent;
      // A child draws within its parent, so both the area it left and the area it now covers are
      // invalidated there. Moving from 0,0,10,10 to 20,0,30,10 uncovers the first and covers the
      // second. A call that changes nothing skips this.
      if (!top && parent != nullptr && (was_visible || visible) &&
          (moved || sized || was_visible != visible || !(flags & SWP_NOZORDER))) {
        if (was_visible) invalidate(parent, &old_rect, true, -1);
        if (visible) invalidate(parent, &new_rect, true, -1);
      }
      // A child that only moves must paint again; a top-level window that only moves need not.
      if (visible && (!was_visible || sized || (moved && !top) || (flags & SWP_FRAMECHANGED))) invalidate_all(w);
    }
    // Only the step from hidden to visible activates, so raising a window that is already shown
    // does not. The call itself waits until the lock is released.
    if (visible && !was_visible && top && !(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD)) activate = true;
    // Tells the receiver of WM_WINDOWPOSCHANGED what stayed the same. A pure move gets only the
    // size flag, a resize gets neither, and a call that changes neither gets both.
    if (!sized) pos.flags |= kNoClientSize;
    if (!moved && !sized) pos.flags |= kNoClientMove;
    display_note(w);
    // The report carries the rectangle really applied, after clamping, and not what the handler
    // wrote.
    pos.x = new_rect.left;
    pos.y = new_rect.top;
    pos.cx = new_rect.right - new_rect.left;
    pos.cy = new_rect.bottom - new_rect.top;
  }
  if (was_visible && !visible) release_focus_from(window, false);
  if (activate) SetActiveWindow(window);
  SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // The 0 for the neighbour is ignored because of SWP_NOZORDER.
  return SetWindowPos(window, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  *rect = window_screen_rect(w);
  return TRUE;
}

// Always starts at 0,0: a stored client area of 4,20,196,140 is reported as 0,0,192,120.
BOOL GetClientRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD ex_style) {
  if (rect == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  // The scroll bar bits are masked out so that no room is added for the bars. The insets are
  // widths per side: with 4,20,4,4 a client area of 0,0,200,100 grows to -4,-20,204,104.
  RECT in = frame_insets(style & ~(WS_VSCROLL | WS_HSCROLL), ex_style);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (point == nullptr) return FALSE;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  RECT c = client_screen_rect(w);
  // With the client corner at 104,70 on the screen, client point 5,5 becomes 109,75.
  // ScreenToClient subtracts the same corner and so undoes this.
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (point == nullptr) return FALSE;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  RECT c = client_screen_rect(w);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

// Shifts points by the distance between two client corners; a handle of 0 stands for the screen,
// whose corner is 0,0. From a corner at 100,50 to one at 30,20, each point moves by 70,30.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  UiLock lock(ui_mutex());
  POINT a{0, 0}, b{0, 0};
  if (from != 0) {
    Window* w = window_of(from);
    if (w == nullptr) return 0;
    RECT c = client_screen_rect(w);
    a = POINT{c.left, c.top};
  }
  if (to != 0) {
    Window* w = window_of(to);
    if (w == nullptr) return 0;
    RECT c = client_screen_rect(w);
    b = POINT{c.left, c.top};
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  // Without points the offset is still worked out and returned.
  if (points != nullptr) {
    for (UINT i = 0; i < count; ++i) {
      points[i].x += dx;
      points[i].y += dy;
    }
  }
  // Two windows with the same corner give a result of 0, just like a failure. The cleared last
  // error lets a caller tell them apart.
  SetLastError(0);
  // Packs the shift into 16 bits each, dx in the low word, so -1,0 gives 0x0000FFFF.
  return MAKELONG(dx, dy);
}

// Takes a point in the parent's client coordinates. A point outside the client area gives 0, and
// one that hits no child gives the parent itself. Grandchildren are not searched.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  UiLock lock(ui_mutex());
  Window* p = window_of(parent);
  if (p == nullptr) return 0;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!rect_contains(client, point.x, point.y)) return 0;
  // The list runs from top to bottom of the z-order, so the first hit is the uppermost child. A
  // child skipped by a flag lets the search go on to what lies beneath it.
  for (Window* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->ex_style & WS_EX_TRANSPARENT)) continue;
    if (rect_contains(c->rect, point.x, point.y)) return c->handle;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

// ---- Rectangles ------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
  if (to == nullptr || from == nullptr) return FALSE;
  *to = *from;
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  // Negative amounts shrink, and nothing stops the edges from crossing: 10 to 20 with dx -6
  // becomes 16 to 14.
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = rect_offset(*rect, dx, dy);
  return TRUE;
}

// A null pointer counts as an empty rectangle.
BOOL IsRectEmpty(const RECT* rect) { return rect == nullptr || rect_empty(*rect) ? TRUE : FALSE; }

BOOL EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  // Compares coordinates, so two empty rectangles at different places are not equal.
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  return rect != nullptr && rect_contains(*rect, point.x, point.y) ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  *out = rect_intersect(*a, *b);
  return rect_empty(*out) ? FALSE : TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Empty inputs are left out of the min and max. Otherwise joining 0,0,0,0 with 10,10,20,20 would
  // stretch the result to 0,0,20,20.
  if (rect_empty(*a)) {
    *out = rect_empty(*b) ? RECT{0, 0, 0, 0} : *b;
  } else if (rect_empty(*b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return rect_empty(*out) ? FALSE : TRUE;
}

BOOL SubtractRect(LPRECT out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Works on a copy and takes the overlap before writing, so `out` may be the same rectangle as
  // `a` or `b`.
  RECT r = *a;
  RECT i = rect_intersect(*a, *b);
  if (!rect_empty(i)) {
    // Only a cut along a whole side leaves a rectangle.
    if (i.top == r.top && i.bottom == r.bottom) {
      // For 0,0,10,10 minus 6,0,20,10 the overlap is 6,0,10,10, which has the full height and
      // touches the right side, so right becomes 6. A strip through the middle touches neither
      // side and leaves `r` whole. When `b` covers `a`, left moves up to the right edge and the
      // result is empty.
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *out = r;
  // An empty remainder is written as zeros, whatever coordinates the cut left.
  if (rect_empty(r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
