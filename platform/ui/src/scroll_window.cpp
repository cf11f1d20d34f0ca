// ScrollWindowEx: moves the pixels of a client area on its top-level
// window's raster and says what the move left to be painted.

#include <cstring>
#include <vector>

#include "display_link.h"
#include "gdi/gdi_object.h"
#include "gdi/surface.h"
#include "ui_core.h"
#include "win/ui/paint.h"

namespace zwin::ui {

namespace {

RECT client_rect_of(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// Copies the pixels of `dest` (raster coordinates) from `dest` moved back by
// (dx, dy). The source rows are read before any is written, so overlapping
// moves copy what was there.
void copy_moved(Surface& s, const Region& dest, int dx, int dy) {
  const int bpp = s.bpp();
  for (const RECT& r : dest.rects()) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (bpp >= 8) {
      const size_t px = static_cast<size_t>(bpp / 8);
      const size_t bytes = px * static_cast<size_t>(w);
      std::vector<uint8_t> rows(bytes * static_cast<size_t>(h));
      for (int y = 0; y < h; ++y) {
        std::memcpy(rows.data() + bytes * static_cast<size_t>(y), s.row(r.top + y - dy) + px * (r.left - dx), bytes);
      }
      for (int y = 0; y < h; ++y) {
        std::memcpy(s.row(r.top + y) + px * r.left, rows.data() + bytes * static_cast<size_t>(y), bytes);
      }
    } else {
      std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = s.get_pixel(r.left + x - dx, r.top + y - dy);
      }
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s.put_pixel(r.left + x, r.top + y, pixels[static_cast<size_t>(y * w + x)]);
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
