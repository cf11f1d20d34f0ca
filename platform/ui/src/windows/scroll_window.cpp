// ScrollWindowEx: moves the pixels of a client area on its top-level
// window's raster and says what the move left to be painted.

#include <cstring>
#include <vector>

#include "../display_link.h"
#include "../gdi/gdi_object.h"
#include "../gdi/surface.h"
#include "../ui_core.h"
#include "win/ui/paint.h"

namespace zwin::ui {

namespace {

RECT client_rect_of(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// Copies the pixels of `dest` (raster coordinates) from `dest` moved back by
// (dx, dy). One rectangle moves in place: its rows go in the order that
// reads each source row before it is overwritten, and memmove takes care
// of a row's own overlap. Several rectangles (the window partly hidden)
// read all their sources first, since one's source may be another's
// destination.
void copy_moved(Surface& s, const Region& dest, int dx, int dy) {
  const std::vector<RECT>& rects = dest.rects();
  const size_t px = s.bpp() >= 8 ? static_cast<size_t>(s.bpp() / 8) : 0;
  if (rects.size() == 1 && px != 0) {
    const RECT& r = rects.front();
    const size_t bytes = px * static_cast<size_t>(r.right - r.left);
    for (int i = 0; i < r.bottom - r.top; ++i) {
      const int y = dy > 0 ? r.bottom - 1 - i : r.top + i;
      std::memmove(s.row(y) + px * r.left, s.row(y - dy) + px * (r.left - dx), bytes);
    }
  } else {
    std::vector<uint32_t> pixels;
    for (const RECT& r : rects) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) pixels.push_back(s.get_pixel(x - dx, y - dy));
      }
    }
    size_t at = 0;
    for (const RECT& r : rects) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) s.put_pixel(x, y, pixels[at++]);
      }
    }
  }
  s.touch();
}

// Moves the pixels and answers the region (client coordinates) that the
// move filled with valid pixels.
Region move_pixels(Window* w, const RECT& area, const RECT& bounds, int dx, int dy) {
  Window* top = top_level_of(w);
  if (!paintable_chain(w) || !top->backing) return Region();
  compute_visible(w);
  const POINT o = client_origin_in_top(w);
  Region visible = w->visible_client;
  visible.offset(-o.x, -o.y);
  Region source = visible;
  source.intersect(area);
  Region dest = source;
  dest.offset(dx, dy);
  dest.intersect(bounds);
  dest.intersect(visible);
  if (dest.empty()) return dest;
  Region raster = dest;
  raster.offset(o.x, o.y);
  raster.intersect(RECT{0, 0, top->backing->width(), top->backing->height()});
  copy_moved(*top->backing, raster, dx, dy);
  display_damage(top, raster);
  raster.offset(-o.x, -o.y);
  return raster;
}

}  // namespace

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
                   LPRECT update_rect, UINT flags) {
  std::shared_ptr<RegionObject> out;
  if (update_region != 0) {
    out = get<RegionObject>(update_region, OBJ_REGION);
    if (!out) return ERROR;
  }
  Region update;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return ERROR;
    const RECT client = client_rect_of(w);
    const RECT area = scroll != nullptr ? rect_intersect(*scroll, client) : client;
    const RECT bounds = clip != nullptr ? rect_intersect(*clip, client) : client;
    const Region moved = (dx != 0 || dy != 0) ? move_pixels(w, area, bounds, dx, dy) : Region(rect_intersect(area, bounds));
    // What the move uncovered, and what it could not bring because its
    // source did not show, must be painted.
    update = Region(rect_intersect(area, bounds));
    update.subtract(moved);
    if (dx != 0 || dy != 0) {
      // A pending update inside the scrolled area moves with its pixels.
      Region inside = w->update;
      inside.intersect(area);
      w->update.subtract(area);
      inside.offset(dx, dy);
      inside.intersect(bounds);
      w->update.unite(inside);
    }
    if (flags & SW_INVALIDATE) {
      for (const RECT& r : update.rects()) invalidate(w, &r, (flags & SW_ERASE) != 0, 0);
    }
    update_paint_pending(w);
  }
  if (out) out->region = update;
  if (update_rect != nullptr) *update_rect = update.empty() ? RECT{0, 0, 0, 0} : update.bounds();
  display_flush();
  return update.kind();
}

}  // extern "C"
