// Graphical controls: line shapes, shapes and images, drawn by their
// surface each time it paints.

#include <algorithm>

#include "controls_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

// Draws lines, rectangles and bitmaps straight onto the device context of the surface that holds
// them. Changing a control through SetPoints, SetPicture or Refresh only invalidates the surface;
// the drawing happens later in paint. Positions are kept in twips and turned into pixels when
// painting, and a line adds the surface's origin_y to stay below a menu bar. Each paint selects
// the old GDI objects back before deleting its own, because an object still selected must not be
// deleted.
int pen_style(int border_style) {
  switch (border_style) {
    case vbTransparent:
      return PS_NULL;
    case vbBSDash:
      return PS_DASH;
    case vbBSDot:
      return PS_DOT;
    default:
      return PS_SOLID;
  }
}

// The raster operation of a draw mode (the R2_ codes are the modes).
int rop_of(int draw_mode) { return draw_mode >= 1 && draw_mode <= 16 ? draw_mode : R2_COPYPEN; }

}  // namespace

// --- LineShape ---------------------------------------------------------------

LineShape::LineShape(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {}

void LineShape::SetPoints(int x1, int y1, int x2, int y2) {
  // Invalidated before and after the change, so the line is removed from its old place as well as
  // drawn in the new one.
  invalidate_surface();
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  update_rect();
  invalidate_surface();
}

void LineShape::Move(int left, int top, int width, int height) {
  // Moving a line moves its end points with it.
  const int dx = left - left_;
  const int dy = top - top_;
  // A line from (100, 200) to (400, 500) moved to left 150, top 200 has dx 50 and dy 0, and ends
  // as (150, 200) to (450, 500).
  SetPoints(x1_ + dx, y1_ + dy, x2_ + dx, y2_ + dy);
  (void)width;
  (void)height;
}

void LineShape::update_rect() {
  left_ = std::min(x1_, x2_);
  top_ = std::min(y1_, y2_);
  // The pen's width is added so that a level or upright line still has a box with some area.
  width_ = std::abs(x2_ - x1_) + to_twips_x(BorderWidth);
  height_ = std::abs(y2_ - y1_) + to_twips_y(BorderWidth);
}

void LineShape::Refresh() {
  update_rect();
  invalidate_surface();
}

void LineShape::paint(HDC dc) {
  const int oy = surface_ != nullptr ? surface_->origin_y() : 0;
  // CreatePen draws dashes and dots only at a width of 1; a thicker pen comes out solid.
  const HPEN pen = CreatePen(pen_style(BorderStyle), std::max(1, BorderWidth), BorderColor);
  const HGDIOBJ old = SelectObject(dc, pen);
  const int old_rop = SetROP2(dc, rop_of(DrawMode));
  const int old_bk = SetBkMode(dc, TRANSPARENT);
  MoveToEx(dc, to_pixels_x(x1_), to_pixels_y(y1_) + oy, nullptr);
  LineTo(dc, to_pixels_x(x2_), to_pixels_y(y2_) + oy);
  SetBkMode(dc, old_bk);
  SetROP2(dc, old_rop);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// --- Shape -------------------------------------------------------------------

Shape::Shape(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 615;
}

void Shape::Refresh() { invalidate_surface(); }

void Shape::paint(HDC dc) {
  const RECT r = pixel_rect();
  const HPEN pen = CreatePen(pen_style(BorderStyle), std::max(1, BorderWidth), BorderColor);
  const HBRUSH brush = FillStyle == 0 ? CreateSolidBrush(FillColor) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  const HGDIOBJ old_brush = SelectObject(dc, brush);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  // Only the brush created above is deleted; NULL_BRUSH is a stock object shared with others.
  if (FillStyle == 0) DeleteObject(brush);
}

// --- Image -------------------------------------------------------------------

Image::Image(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 1215;
}

Image::~Image() {
  if (bitmap_ != 0) DeleteObject(bitmap_);
}

void Image::SetPicture(HBITMAP bitmap) {
  // The image owns its bitmap, but setting the same one again must not delete it.
  if (bitmap_ != 0 && bitmap_ != bitmap) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  if (bitmap_ != 0 && !Stretch) {
    BITMAP info{};
    GetObjectA(bitmap_, sizeof info, &info);
    // Invalidated while the old size still holds, before the bitmap's own size replaces it.
    invalidate_surface();
    width_ = to_twips_x(info.bmWidth);
    height_ = to_twips_y(info.bmHeight);
  }
  invalidate_surface();
}

void Image::paint(HDC dc) {
  if (bitmap_ == 0) return;
  BITMAP info{};
  GetObjectA(bitmap_, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, bitmap_);
  const RECT r = pixel_rect();
  if (Stretch) {
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
  } else {
    BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace zwin::forms
