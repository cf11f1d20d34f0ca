// Zone frames and captions drawn through one saved DC state, with the pens
// and brushes of a paint made once.

#include "zone_painter.h"

#include <iterator>

#include "zctl/services.h"

namespace zview {

namespace {

// Indexed by the border style: 0 draws no line, 1 is solid and 6 is the inside frame.
// kBorderStyles takes its size from this table, here 7, so Frame's range check follows when an
// entry is added.
constexpr int kPenStyles[] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
constexpr int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
constexpr SHORT kSolidFill = 0;
constexpr SHORT kTransparentFill = 1;
// Hatches start at fill 2, after solid and transparent, so six of them give 6 + 1 = 7 as the last
// fill. BrushFor undoes the shift with fill - 2.
constexpr SHORT kLastFill = static_cast<SHORT>(std::size(kHatches)) + 1;
constexpr SHORT kBorderStyles = static_cast<SHORT>(std::size(kPenStyles));

bool meets(const RECT& a, const RECT* clip) {
  if (clip == nullptr) return true;
  RECT overlap{};
  return IntersectRect(&overlap, &a, clip) != FALSE;
}

}  // namespace

ZonePainter::ZonePainter(HDC dc, HWND window, const RECT* clip) : dc_(dc), window_(window), clip_(clip) {}

ZonePainter::~ZonePainter() {
  // The DC must drop the cached pens and brushes before they are deleted, since GDI does not
  // delete an object still selected into a DC.
  Release();
  for (const auto& [key, pen] : pens_) DeleteObject(pen);
  for (const auto& [key, brush] : brushes_) DeleteObject(brush);
}

void ZonePainter::Take() {
  if (saved_ != 0) return;
  saved_ = SaveDC(dc_);
  if (clip_ != nullptr) {
    HRGN region = CreateRectRgnIndirect(clip_);
    SelectClipRgn(dc_, region);
    // SelectClipRgn works on a copy, so the region can go at once.
    DeleteObject(region);
  }
  // These values match no real setting, so the first use of each after a take reaches the DC even
  // if the same value was set before a Release.
  pen_ = brush_ = 0;
  rop_ = bk_mode_ = 0;
  text_colour_ = CLR_INVALID;
  brush_org_ = POINT{-1, -1};
}

void ZonePainter::Release() {
  if (saved_ == 0) return;
  RestoreDC(dc_, saved_);
  saved_ = 0;
}

HPEN ZonePainter::PenFor(int style, SHORT width, COLORREF colour) {
  HPEN& pen = pens_[{style, width, colour}];
  if (pen == 0) pen = CreatePen(style, width, colour);
  return pen;
}

HBRUSH ZonePainter::BrushFor(SHORT fill, COLORREF colour) {
  // The stock brush stays out of the map, which holds just what the destructor has to delete.
  if (fill == kTransparentFill) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  HBRUSH& brush = brushes_[{fill, colour}];
  if (brush == 0) brush = fill == kSolidFill ? CreateSolidBrush(colour) : CreateHatchBrush(kHatches[fill - 2], colour);
  return brush;
}

void ZonePainter::Select(HGDIOBJ object, HGDIOBJ& current) {
  if (object == current) return;
  SelectObject(dc_, object);
  current = object;
}

void ZonePainter::SetRop(int rop) {
  if (rop == rop_) return;
  SetROP2(dc_, rop);
  rop_ = rop;
}

void ZonePainter::SetBackgroundMode(int mode) {
  if (mode == bk_mode_) return;
  SetBkMode(dc_, mode);
  bk_mode_ = mode;
}

// Hatches keep their phase on the screen when the view scrolls.
void ZonePainter::AlignHatch(HBRUSH brush, const RECT& r) {
  POINT origin{r.left, r.top};
  if (window_ != 0) ClientToScreen(window_, &origin);
  // Hatch patterns repeat every 8 pixels, so only the remainder matters: a corner at screen (13,
  // 22) gives the origin (5, 6).
  const POINT org{origin.x & 7, origin.y & 7};
  if (org.x == brush_org_.x && org.y == brush_org_.y) return;
  UnrealizeObject(brush);
  SetBrushOrgEx(dc_, org.x, org.y, nullptr);
  brush_org_ = org;
}

void ZonePainter::Frame(const RECT& r, int rop, SHORT border, COLORREF pen_colour, SHORT width, SHORT fill,
                        COLORREF fill_colour) {
  // Tested before Take, so a frame that is outside the clip or under 2 pixels either way leaves
  // the DC untouched.
  if (!meets(r, clip_) || r.right - r.left < 2 || r.bottom - r.top < 2) return;
  const bool border_ok = border >= 0 && border < kBorderStyles;
  const bool fill_ok = fill >= 0 && fill <= kLastFill;
  if (!border_ok || !fill_ok) {
    zctl::Services().log_msg("Zone style outside its table drawn as solid border, transparent fill");
    if (!border_ok) border = 1;
    if (!fill_ok) fill = kTransparentFill;
  }
  Take();
  SetRop(rop);
  SetBackgroundMode(TRANSPARENT);
  HBRUSH brush = BrushFor(fill, fill_colour);
  if (fill > kTransparentFill) AlignHatch(brush, r);
  Select(brush, brush_);
  Select(PenFor(kPenStyles[border], width, pen_colour), pen_);
  Rectangle(dc_, r.left, r.top, r.right, r.bottom);
}

void ZonePainter::Caption(const std::string& text, RECT box, UINT format, COLORREF colour) {
  if (text.empty()) return;
  Take();
  // Frame sets TRANSPARENT and this sets OPAQUE, so the mode switches as frames and captions
  // alternate.
  SetBackgroundMode(OPAQUE);
  if (colour != text_colour_) {
    SetTextColor(dc_, colour);
    text_colour_ = colour;
  }
  DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &box, format);
}

}  // namespace zview
