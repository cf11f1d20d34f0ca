// Drawing the zones over the page: border, fill and captions, and the
// sizing handles of the active zone.

#include <algorithm>

#include "view_ctrl.h"
#include "zone_painter.h"

void CZViewCtrl::DrawZone(zview::ZonePainter& painter, const zview::ViewZone& z, const RECT* clip, bool handles) {
  if (!z.visible) return;
  painter.Frame(z.window, R2_COPYPEN, z.border_style, z.border_colour, z.border_width, z.fill_style, z.fill_colour);
  if (handles) {
    for (const RECT& h : zview::zone_handles(z.window)) painter.Frame(h, R2_NOTXORPEN, 1, z.border_colour, 0, 0, z.border_colour);
  }
  RECT caption = z.window;
  InflateRect(&caption, -(z.border_width + 2), -(z.border_width + 2));
  RECT overlap{};
  if (clip != nullptr && !IntersectRect(&overlap, &caption, clip)) return;
  painter.Caption(z.caption_left, caption, DT_LEFT, z.font_colour);
  painter.Caption(z.caption_right, caption, DT_RIGHT, z.font_colour);
}

// While a zone is being edited, its outline takes the active zone's place.
void CZViewCtrl::DrawZones(HDC dc, const RECT& clip) {
  if (zones_.empty()) return;
  SelectObject(dc, InternalGetFont().GetFontHandle());
  zview::ZonePainter painter(dc, GetHwnd(), &clip);
  for (size_t i = 0; i < zones_.size(); ++i) {
    const bool active = static_cast<SHORT>(i + 1) == ZoneActive;
    if (active && zone_drag_) {
      // The outline is not held to the paint's clip.
      painter.Release();
      DrawTrackingOutline(dc, outline_);
      continue;
    }
    DrawZone(painter, *zones_[i], &clip, active);
  }
}

// The outline is drawn in order whichever way the mouse went from its
// anchor, so that a band dragged up or left shows too.
void CZViewCtrl::DrawTrackingOutline(HDC dc, const RECT& outline) {
  const RECT r{std::min(outline.left, outline.right), std::min(outline.top, outline.bottom),
               std::max(outline.left, outline.right), std::max(outline.top, outline.bottom)};
  const HWND window = GetHwnd();
  HDC target = dc != 0 ? dc : GetDC(window);
  if (target == 0) return;
  {
    zview::ZonePainter painter(target, window, nullptr);
    painter.Frame(r, R2_NOTXORPEN, 3, GetSysColor(COLOR_WINDOWTEXT), 0, 1, 0);
  }
  if (dc == 0) ReleaseDC(window, target);
}

void CZViewCtrl::DrawZoneOnWindow(const zview::ViewZone& z) {
  const HWND window = GetHwnd();
  HDC dc = window != 0 ? GetDC(window) : 0;
  if (dc == 0) return;
  SelectObject(dc, InternalGetFont().GetFontHandle());
  {
    zview::ZonePainter painter(dc, window, nullptr);
    DrawZone(painter, z, nullptr, true);
  }
  ReleaseDC(window, dc);
}
