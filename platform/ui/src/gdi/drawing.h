#pragma once
// Where a DC draws now: its surface, the surface position of device point
// (0, 0) and the clip region in surface coordinates.

#include <memory>

#include "gdi_object.h"
#include "raster.h"

namespace zwin::ui {

struct Drawing {
  std::shared_ptr<DeviceContext> dc;
  std::shared_ptr<Surface> surface;
  POINT origin{};  // device (0, 0) on the surface
  Region clip;     // surface coordinates, inside the surface
  bool ok = false;
  // The top-level window whose raster a window DC draws on. The display is
  // told what changed when the drawing ends, not when it starts: a flush
  // from another thread in between would otherwise show half a drawing and
  // forget the rest.
  HWND shown_top = 0;

  Drawing() = default;
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  ~Drawing();

  // Logical to surface coordinates.
  int sx(int x) const { return x - dc->state.window_org.x + dc->state.viewport_org.x + origin.x; }
  int sy(int y) const { return y - dc->state.window_org.y + dc->state.viewport_org.y + origin.y; }
  POINT to_surface(POINT p) const { return POINT{sx(p.x), sy(p.y)}; }
  RECT to_surface(const RECT& r) const { return RECT{sx(r.left), sy(r.top), sx(r.right), sy(r.bottom)}; }
  // The device origin on the surface (for brush alignment).
  POINT device_origin() const { return origin; }
};

// Resolves a DC for drawing; false (and nothing drawn) for a bad DC, one
// whose window is gone, or a device DC that takes no drawing now (a
// printer's outside a page).
bool begin_drawing(HDC dc, Drawing& d);
// The same for a call that only reads the DC (its pixels, its clip, the
// source of a copy, text measured): a DC that takes no drawing is read.
bool begin_reading(HDC dc, Drawing& d);

// The visible region and surface of a window DC. Caller holds the ui lock.
bool window_target(DeviceContext& dc, Drawing& d);

// The DC's pen and brush realized for the drawing.
Paint pen_paint(const Drawing& d);
Paint brush_paint(const Drawing& d);
inline uint8_t pen_rop(const Drawing& d) { return rop3_of_rop2(d.dc->state.rop2); }

// Selects an object into a DC's state; the previous object of its kind (0
// on failure).
HGDIOBJ select_into(DeviceContext& dc, const std::shared_ptr<GdiObject>& object);

}  // namespace zwin::ui
