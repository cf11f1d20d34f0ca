// Update regions, WM_PAINT, window DCs and what of a window shows.

#include <algorithm>

#include "../display_link.h"
#include "../gdi/drawing.h"
#include "../gdi/surface.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/system.h"
#include "win/ui/paint.h"

namespace zwin::ui {

namespace {

RECT client_size(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// A child draws on its top-level window's raster, so the regions below are kept in that raster's
// coordinates.
RECT window_in_top(const Window* w) {
  POINT o = window_origin_in_top(w);
  return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT client_in_top(const Window* w) {
  POINT o = client_origin_in_top(w);
  RECT c = client_size(w);
  return rect_offset(c, o.x, o.y);
}

}  // namespace

// What of the window shows on its top-level window's raster.
void compute_visible(Window* w) {
  uint64_t gen = layout_generation();
  // The regions are cached until the layout generation changes. Whatever alters position, order or
  // visibility must therefore call for a new generation, or drawing keeps the old clip.
  if (w->visible_generation == gen) return;
  w->visible_generation = gen;
  w->visible_window.clear();
  w->visible_client.clear();
  // A window that cannot paint keeps the two empty regions, and they are cached as well.
  if (!paintable_chain(w)) return;
  Window* top = top_level_of(w);
  Region whole(window_in_top(w));
  // Each ancestor's client area cuts the window, up to and including the top-level one. For a
  // top-level window the loop ends at once.
  for (Window* a = w->parent; a != nullptr && a != desktop() && a != top->parent; a = a->parent) {
    whole.intersect(client_in_top(a));
    if (a == top) break;
  }
  // Siblings on top clip a window that asks for it, on every level.
  for (Window* x = w; x != top && x->parent != nullptr; x = x->parent) {
    if (!(x->style & WS_CLIPSIBLINGS)) continue;
    for (Window* s : x->parent->children) {
      // The list runs from the top down, so siblings after x lie below it and hide nothing.
      if (s == x) break;
      if (s->style & WS_VISIBLE) whole.subtract(window_in_top(s));
    }
  }
  if (w->style & WS_CLIPCHILDREN) {
    for (Window* c : w->children) {
      if (c->style & WS_VISIBLE) whole.subtract(window_in_top(c));
    }
  }
  w->visible_window = whole;
  w->visible_client = whole;
  // Both regions have the same cuts; the client one also loses the frame. Window DCs use the
  // first, client DCs the second.
  w->visible_client.intersect(client_in_top(w));
}

namespace {

bool needs_paint(const Window* w) { return !w->update.empty() || w->frame || w->internal_paint; }

void collect_paint_order(Window* w, std::vector<HWND>& out) {
  // The parent goes in before its children, so that they paint over it.
  out.push_back(w->handle);
  // Lower siblings first, so that the top one paints last.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) collect_paint_order(*it, out);
}

// Makes a DC with the stock objects selected. The paint region is copied, so the caller may clear
// the window's update region afterwards. The caller owns the handle and must remove it, by
// ReleaseDC, EndPaint or remove_object.
HDC make_window_dc(HWND window, bool whole, const Region* paint_region) {
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = DeviceContext::kWindow;
  dc->window = window;
  dc->whole_window = whole;
  if (paint_region != nullptr) dc->paint_region = *paint_region;
  dc->device = screen_device();
  dc->state.pen = stock_pen(BLACK_PEN);
  dc->state.brush = stock_brush(WHITE_BRUSH);
  dc->state.font = stock_font(SYSTEM_FONT);
  dc->state.palette = default_palette();
  return add_object(dc);
}

// Paints now what a window and its descendants need.
void paint_now(HWND window, bool children, bool erase_only) {
  // Handles are kept instead of pointers, because any message sent below may destroy windows; each
  // handle is looked up again before use.
  std::vector<HWND> order;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    if (children) {
      collect_paint_order(w, order);
    } else {
      order.push_back(window);
    }
  }
  for (HWND h : order) {
    bool paint = false, frame = false, erase = false;
    {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(h);
      // Checked window by window, since painting an earlier one may have validated, hidden or
      // destroyed this one.
      if (w == nullptr || !paintable_chain(w)) continue;
      paint = needs_paint(w);
      frame = w->frame;
      erase = w->erase;
    }
    if (!paint) continue;
    if (!erase_only) {
      // A full paint needs no more than this: BeginPaint in the handler takes care of the frame
      // and the background.
      SendMessageA(h, WM_PAINT, 0, 0);
      continue;
    }
    if (frame) {
      {
        UiLock lock(ui_mutex());
        // Cleared before the message, so that a request made by the handler itself is kept for the
        // next paint.
        if (Window* w = window_of_quiet(h)) w->frame = false;
      }
      SendMessageA(h, WM_NCPAINT, 1, 0);
    }
    if (erase) {
      Region area;
      {
        UiLock lock(ui_mutex());
        Window* w = window_of_quiet(h);
        if (w == nullptr) continue;
        // The update region is copied and not cleared, because WM_PAINT is still due. Only the
        // erase flag goes, so BeginPaint will not erase the same area twice.
        area = w->update;
        w->erase = false;
      }
      HDC dc = make_window_dc(h, false, &area);
      SendMessageA(h, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
      remove_object(dc);
    }
  }
}

Window* apply_invalidate(HWND window) {
  Window* w = window_of(window);
  return w;
}

// Cuts a clip by a region of client or window coordinates.
void intersect_moved(Region& clip, const Region& by, POINT origin) {
  // A single rectangle is shifted and cut directly, which spares the copy of the region.
  if (by.rects().size() == 1) {
    clip.intersect(rect_offset(by.rects().front(), origin.x, origin.y));
    return;
  }
  Region moved = by;
  moved.offset(origin.x, origin.y);
  clip.intersect(moved);
}

}  // namespace

// Works out where a DC draws: the surface, the origin of its coordinates on it and the clip. It
// reads the window tree without taking the lock itself. It fails when the window is gone or its
// top-level window has no backing.
bool window_target(DeviceContext& dc, Drawing& d) {
  if (dc.kind == DeviceContext::kScreen) {
    Window* desk = desktop();
    d.surface = desk->backing;
    d.origin = POINT{0, 0};
    d.clip = Region(RECT{0, 0, d.surface->width(), d.surface->height()});
    if (dc.state.clip) d.clip.intersect(*dc.state.clip);
    d.ok = true;
    return true;
  }
  Window* w = window_of_quiet(dc.window);
  if (w == nullptr) return false;
  Window* top = top_level_of(w);
  if (!top->backing) return false;
  d.surface = top->backing;
  compute_visible(w);
  d.origin = dc.whole_window ? window_origin_in_top(w) : client_origin_in_top(w);
  d.clip = dc.whole_window ? w->visible_window : w->visible_client;
  // The paint region and the clip set by the program are in the DC's own coordinates, and the
  // visible region is in the raster's, so both are shifted by the origin before the cut.
  if (dc.paint_region) intersect_moved(d.clip, *dc.paint_region, d.origin);
  if (dc.state.clip) intersect_moved(d.clip, *dc.state.clip, d.origin);
  // A window can be larger than its surface for a while; this cut keeps drawing inside the pixels.
  d.clip.intersect(RECT{0, 0, d.surface->width(), d.surface->height()});
  // The destructor reports damage for this window.
  d.shown_top = top->handle;
  d.ok = true;
  return true;
}

// Without a display open there is no damage to record (nor a lock to take).
Drawing::~Drawing() {
  if (shown_top == 0 || !ok || clip.empty() || !display_on()) return;
  UiLock lock(ui_mutex());
  // Looked up by handle, as the window may have gone since the target was set.
  if (Window* top = window_of_quiet(shown_top)) display_damage(top, clip);
}

// Keeps the thread's pending set in step with the window's flags, so it must be called after a
// change to update, frame or internal_paint. The thread is woken when the window newly enters the
// set; further invalidations just add to the region.
void update_paint_pending(Window* w) {
  auto t = w->thread.lock();
  if (!t) return;
  if (needs_paint(w)) {
    if (t->paint_pending.insert(w->handle).second) wake_thread(*t);
  } else {
    t->paint_pending.erase(w->handle);
  }
}

// The rectangle is in client coordinates, and null means the whole client area. For children, 1
// includes them, 0 leaves them out, and -1 includes them unless the window has WS_CLIPCHILDREN.
// The caller must hold the lock.
void invalidate(Window* w, const RECT* rect, bool erase, int children) {
  if (w == desktop() || !paintable_chain(w)) return;
  RECT area = client_size(w);
  if (rect != nullptr) area = rect_intersect(*rect, area);
  if (!rect_empty(area)) {
    w->update.unite(area);
    if (erase) w->erase = true;
    update_paint_pending(w);
  }
  bool include = children == 1 || (children == -1 && !(w->style & WS_CLIPCHILDREN));
  if (!include) return;
  RECT whole = rect != nullptr ? *rect : client_size(w);
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT hit = rect_intersect(whole, c->rect);
    if (rect_empty(hit)) continue;
    // A client area that does not fill the window rectangle means there is a frame, which then has
    // to be redrawn too.
    bool has_frame = c->client.left != 0 || c->client.top != 0 ||
                     c->client.right != c->rect.right - c->rect.left || c->client.bottom != c->rect.bottom - c->rect.top;
    if (has_frame) {
      c->frame = true;
      update_paint_pending(c);
    }
    // From the parent's client coordinates to the child's. A child at (20,20) with its client area
    // at (3,22), hit by (20,20,50,50), gets (-3,-22,27,8); the recursive call cuts that to
    // (0,0,27,8).
    RECT mapped = rect_offset(hit, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    invalidate(c, &mapped, erase, children == 1 ? 1 : -1);
  }
}

void invalidate_frame(Window* w) {
  if (w == desktop() || !paintable_chain(w)) return;
  // Just a mark: the frame is drawn by WM_NCPAINT, sent from BeginPaint or an erasing paint_now.
  w->frame = true;
  update_paint_pending(w);
}

void invalidate_all(Window* w) {
  if (w == desktop() || !paintable_chain(w)) return;
  w->frame = true;
  // Children are left out with 0 because the loop below visits them itself. That way each visible
  // child gets its frame marked, and WS_CLIPCHILDREN does not stop the walk.
  invalidate(w, nullptr, true, 0);
  for (Window* c : w->children) {
    if (c->style & WS_VISIBLE) invalidate_all(c);
  }
}

// Picks the window that gets the next WM_PAINT, or 0. The first pass drops handles that are gone
// or need nothing, so the second can use its lookups unchecked. The chosen window stays in the set
// until BeginPaint or a validation clears its flags.
HWND next_paint_window(ThreadState& t) {
  for (auto it = t.paint_pending.begin(); it != t.paint_pending.end();) {
    Window* w = window_of_quiet(*it);
    if (w == nullptr || !needs_paint(w)) {
      it = t.paint_pending.erase(it);
      continue;
    }
    ++it;
  }
  for (HWND h : t.paint_pending) {
    Window* w = window_of_quiet(h);
    // A window that cannot paint now is passed over but keeps its place, so it is painted once it
    // can be.
    if (!paintable_chain(w)) continue;
    bool ancestor_waits = false;
    for (Window* a = w->parent; a != nullptr; a = a->parent) {
      // An ancestor has to go first, or its painting could cover what the child has just drawn.
      if (t.paint_pending.count(a->handle) && paintable_chain(a)) {
        ancestor_waits = true;
        break;
      }
    }
    if (!ancestor_waits) return h;
  }
  return 0;
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HDC GetDC(HWND window) {
  // The screen has its own DC kind, which window_target sends to the desktop's backing.
  if (window == 0 || window == desktop_handle()) {
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = DeviceContext::kScreen;
    dc->device = screen_device();
    dc->state.pen = stock_pen(BLACK_PEN);
    dc->state.brush = stock_brush(WHITE_BRUSH);
    dc->state.font = stock_font(SYSTEM_FONT);
    dc->state.palette = default_palette();
    return add_object(dc);
  }
  if (!IsWindow(window)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  return make_window_dc(window, false, nullptr);
}

HDC GetWindowDC(HWND window) {
  if (window == 0) return GetDC(0);
  if (!IsWindow(window)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  return make_window_dc(window, true, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
  auto c = get_dc(dc);
  // The window argument is not looked at. A DC of another kind, such as a memory DC, is refused
  // and stays alive.
  if (!c || (c->kind != DeviceContext::kWindow && c->kind != DeviceContext::kScreen)) return 0;
  remove_object(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto c = get_dc(dc);
  if (!c) return 0;
  if (c->kind == DeviceContext::kScreen) return desktop_handle();
  return c->kind == DeviceContext::kWindow ? c->window : 0;
}

// Works in two locked steps with WM_NCPAINT between them, since the handler must run without the
// lock. The frame is drawn first, then the update region is taken over and the background erased.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (paint == nullptr) return 0;
  bool frame;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return 0;
    frame = w->frame && paintable_chain(w);
    w->frame = false;
  }
  if (frame) SendMessageA(window, WM_NCPAINT, 1, 0);
  Region area;
  bool erase;
  {
    UiLock lock(ui_mutex());
    // Looked up again, because the WM_NCPAINT handler may have destroyed the window.
    Window* w = window_of(window);
    if (w == nullptr) return 0;
    // The region is copied for the DC and then cleared. Drawing is thus limited to what was
    // invalid, and whatever is invalidated from here on leads to another WM_PAINT.
    area = w->update;
    erase = w->erase;
    w->update.clear();
    w->erase = false;
    w->internal_paint = false;
    w->frame = false;
    update_paint_pending(w);
  }
  HDC dc = make_window_dc(window, false, &area);
  if (dc == 0) return 0;
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = area.bounds();
  paint->fErase = FALSE;
  // fErase is the reverse of the handler's answer: TRUE means that nobody erased and the painter
  // must.
  if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  auto c = get_dc(paint->hdc);
  if (c && c->kind == DeviceContext::kWindow) remove_object(paint->hdc);
  // Finished drawing is passed to the display here, after the DC is gone.
  display_flush();
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  UiLock lock(ui_mutex());
  if (window == 0) {
    // Without a window all top-level windows are redrawn, with their frames and visible children.
    for (Window* w : desktop()->children) invalidate_all(w);
    return TRUE;
  }
  Window* w = apply_invalidate(window);
  if (w == nullptr) return FALSE;
  invalidate(w, rect, erase != FALSE, -1);
  return TRUE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  if (region == 0) return InvalidateRect(window, nullptr, erase);
  auto r = get<RegionObject>(region, OBJ_REGION);
  if (!r) return FALSE;
  UiLock lock(ui_mutex());
  Window* w = apply_invalidate(window);
  if (w == nullptr) return FALSE;
  // Goes rectangle by rectangle, so a region with a hole is not widened to its bounds.
  for (const RECT& rect : r->region.rects()) invalidate(w, &rect, erase != FALSE, -1);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  // Null validates the whole window and drops a pending erase. A rectangle is just cut out and
  // leaves the erase flag set for the rest. Neither touches the frame flag, so a window with its
  // frame due stays pending.
  if (rect == nullptr) {
    w->update.clear();
    w->erase = false;
    w->internal_paint = false;
  } else {
    w->update.subtract(*rect);
  }
  update_paint_pending(w);
  return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region) {
  if (region == 0) return ValidateRect(window, nullptr);
  auto r = get<RegionObject>(region, OBJ_REGION);
  if (!r) return FALSE;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  w->update.subtract(r->region);
  update_paint_pending(w);
  return TRUE;
}

// Reports the bounds of the update region without validating it, so WM_PAINT still comes. With
// erase set, a pending background is erased now, outside the lock, and its flag is used up.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  bool send_erase = false;
  Region area;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    area = w->update;
    if (rect != nullptr) *rect = area.bounds();
    send_erase = erase && w->erase && !area.empty();
    if (send_erase) w->erase = false;
  }
  if (send_erase) {
    HDC dc = make_window_dc(window, false, &area);
    SendMessageA(window, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
    remove_object(dc);
  }
  return area.empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  auto r = get<RegionObject>(region, OBJ_REGION);
  if (!r) return ERROR;
  RECT ignored;
  // Called for its erasing alone. The region is read afterwards, because the erase handler may
  // have changed it.
  GetUpdateRect(window, &ignored, erase);
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return ERROR;
  r->region = w->update;
  return r->region.kind();
}

BOOL UpdateWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  // Sends WM_PAINT directly to the window and its descendants that need it, and returns when they
  // have painted.
  paint_now(window, true, false);
  display_flush();
  return TRUE;
}

// Works on each target in a fixed order: invalidate, validate, then paint at once if asked.
// Without a window the targets are the calling thread's top-level windows. They are held as
// handles, since painting one may destroy another.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  std::vector<HWND> targets;
  {
    UiLock lock(ui_mutex());
    if (window == 0) {
      DWORD me = GetCurrentThreadId();
      for (Window* w : desktop()->children) {
        if (w->thread_id == me) targets.push_back(w->handle);
      }
    } else {
      if (window_of(window) == nullptr) return FALSE;
      targets.push_back(window);
    }
  }
  std::shared_ptr<RegionObject> rgn = region != 0 ? get<RegionObject>(region, OBJ_REGION) : nullptr;
  for (HWND target : targets) {
    bool all_children = false;
    {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(target);
      if (w == nullptr) continue;
      // The same three values as in invalidate; RDW_ALLCHILDREN wins over RDW_NOCHILDREN.
      // all_children turns them into a yes or no for paint_now.
      int children = (flags & RDW_ALLCHILDREN) ? 1 : ((flags & RDW_NOCHILDREN) ? 0 : -1);
      all_children = children == 1 || (children == -1 && !(w->style & WS_CLIPCHILDREN));
      if (flags & RDW_INVALIDATE) {
        bool erase = (flags & RDW_ERASE) != 0;
        if (rgn) {
          for (const RECT& r : rgn->region.rects()) invalidate(w, &r, erase, children);
        } else {
          invalidate(w, rect, erase, children);
        }
        if (flags & RDW_FRAME) {
          invalidate_frame(w);
          if (children == 1) {
            // A stack instead of recursion. Hidden windows are not marked themselves, but the walk
            // goes on below them.
            std::vector<Window*> stack(w->children.begin(), w->children.end());
            while (!stack.empty()) {
              Window* c = stack.back();
              stack.pop_back();
              if (c->style & WS_VISIBLE) invalidate_frame(c);
              stack.insert(stack.end(), c->children.begin(), c->children.end());
            }
          }
        }
        if ((flags & RDW_INTERNALPAINT) && paintable_chain(w)) {
          w->internal_paint = true;
          update_paint_pending(w);
        }
      }
      if (flags & RDW_VALIDATE) {
        if (rgn) {
          w->update.subtract(rgn->region);
        } else if (rect != nullptr) {
          w->update.subtract(*rect);
        } else {
          w->update.clear();
        }
        if (flags & RDW_NOFRAME) w->frame = false;
        if (flags & RDW_NOERASE) w->erase = false;
        if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
        update_paint_pending(w);
      }
    }
    // An update wins over a bare erase, as WM_PAINT erases on its way. The lock is released by
    // now, because paint_now sends messages.
    if (flags & RDW_UPDATENOW) {
      paint_now(target, all_children, false);
      display_flush();
    } else if (flags & RDW_ERASENOW) {
      paint_now(target, all_children, true);
      display_flush();
    }
  }
  return TRUE;
}

}  // extern "C"
