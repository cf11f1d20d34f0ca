// Drawing the zones over the page: border, fill and captions, and the
// sizing handles of the active zone.

#include <algorithm>
#include <array>
#include <utility>

#include "view_ctrl.h"
#include "zctl/services.h"

namespace {

constexpr int kPenStyles[] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
constexpr int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
constexpr SHORT kSolidFill = 0;
constexpr SHORT kTransparentFill = 1;

bool meets(const RECT& a, const RECT* clip) {
  if (clip == nullptr) return true;
  RECT overlap{};
  return IntersectRect(&overlap, &a, clip) != FALSE;
}

}  // namespace

// A style outside its table (a zone read from an INI file) draws as a solid
// border or a transparent fill, with one log line; painting never raises
// for it.
void CZViewCtrl::DrawFrame(HDC dc, const RECT& r, int rop, SHORT border, COLORREF pen_colour, SHORT width,
                           SHORT fill, COLORREF fill_colour, const RECT* clip) {
  if (!meets(r, clip) || r.right - r.left < 2 || r.bottom - r.top < 2) return;
  const HWND window = GetHwnd();
  HDC target = dc != 0 ? dc : GetDC(window);
  if (target == 0) return;
  const int saved = SaveDC(target);
  if (clip != nullptr) {
    HRGN region = CreateRectRgnIndirect(clip);
    SelectClipRgn(target, region);
    DeleteObject(region);
  }
  SetROP2(target, rop);
  SetBkMode(target, TRANSPARENT);
  if (border < 0 || border >= static_cast<SHORT>(std::size(kPenStyles)) || fill < 0 ||
      fill > static_cast<SHORT>(std::size(kHatches)) + 1) {
    zctl::Services().log_msg("Zone style outside its table drawn as solid border, transparent fill");
    if (border < 0 || border >= static_cast<SHORT>(std::size(kPenStyles))) border = 1;
    if (fill < 0 || fill > static_cast<SHORT>(std::size(kHatches)) + 1) fill = kTransparentFill;
  }
  HBRUSH brush = fill == kSolidFill         ? CreateSolidBrush(fill_colour)
                 : fill == kTransparentFill ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                            : CreateHatchBrush(kHatches[fill - 2], fill_colour);
  // Hatches keep their phase on the screen when the view scrolls.
  UnrealizeObject(brush);
  POINT origin{r.left, r.top};
  if (window != 0) ClientToScreen(window, &origin);
  SetBrushOrgEx(target, origin.x & 7, origin.y & 7, nullptr);
  HPEN pen = CreatePen(kPenStyles[border], width, pen_colour);
  HGDIOBJ old_brush = SelectObject(target, brush);
  HGDIOBJ old_pen = SelectObject(target, pen);
  Rectangle(target, r.left, r.top, r.right, r.bottom);
  SelectObject(target, old_pen);
  SelectObject(target, old_brush);
  DeleteObject(pen);
  if (fill != kTransparentFill) DeleteObject(brush);
  RestoreDC(target, saved);
  if (dc == 0) ReleaseDC(window, target);
}

void CZViewCtrl::DrawZone(HDC dc, const zview::ViewZone& z, const RECT* clip, bool handles) {
  if (!z.visible) return;
  DrawFrame(dc, z.window, R2_COPYPEN, z.border_style, z.border_colour, z.border_width, z.fill_style, z.fill_colour,
            clip);
  if (handles) {
    for (const RECT& h : zview::zone_handles(z.window)) DrawFrame(dc, h, R2_NOTXORPEN, 1, z.border_colour, 0, 0, z.border_colour, clip);
  }
  RECT caption = z.window;
  InflateRect(&caption, -(z.border_width + 2), -(z.border_width + 2));
  if (!meets(caption, clip)) return;
  for (auto [text, format] : {std::pair{&z.caption_left, DT_LEFT}, std::pair{&z.caption_right, DT_RIGHT}}) {
    if (text->empty()) continue;
    const int saved = SaveDC(dc);
    if (clip != nullptr) {
      HRGN region = CreateRectRgnIndirect(clip);
      SelectClipRgn(dc, region);
      DeleteObject(region);
    }
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, z.font_colour);
    SelectObject(dc, InternalGetFont().GetFontHandle());
    RECT box = caption;
    DrawTextA(dc, text->c_str(), static_cast<int>(text->size()), &box, static_cast<UINT>(format));
    RestoreDC(dc, saved);
  }
}

// While a zone is being edited, its outline takes the active zone's place.
void CZViewCtrl::DrawZones(HDC dc, const RECT& clip) {
  for (size_t i = 0; i < zones_.size(); ++i) {
    SelectObject(dc, InternalGetFont().GetFontHandle());
    const bool active = static_cast<SHORT>(i + 1) == ZoneActive;
    if (active && zone_drag_) {
      DrawTrackingOutline(dc, outline_);
      continue;
    }
    DrawZone(dc, *zones_[i], &clip, active);
  }
}

// The outline is drawn in order whichever way the mouse went from its
// anchor, so that a band dragged up or left shows too.
void CZViewCtrl::DrawTrackingOutline(HDC dc, const RECT& outline) {
  const RECT r{std::min(outline.left, outline.right), std::min(outline.top, outline.bottom),
               std::max(outline.left, outline.right), std::max(outline.top, outline.bottom)};
  DrawFrame(dc, r, R2_NOTXORPEN, 3, GetSysColor(COLOR_WINDOWTEXT), 0, 1, 0, nullptr);
}

void CZViewCtrl::DrawZoneOnWindow(const zview::ViewZone& z) {
  const HWND window = GetHwnd();
  HDC dc = window != 0 ? GetDC(window) : 0;
  if (dc == 0) return;
  SelectObject(dc, InternalGetFont().GetFontHandle());
  DrawZone(dc, z, nullptr, true);
  ReleaseDC(window, dc);
}
