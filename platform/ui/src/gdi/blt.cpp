// Block transfers: BitBlt, StretchBlt, PatBlt, StretchDIBits and
// SetDIBitsToDevice.

#include <algorithm>

#include "dib.h"
#include "drawing.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// A rectangle from a corner and signed extents: the pixels from x towards
// x + w, mirrored when w is negative.
RECT signed_rect(int x, int y, int w, int h, bool* mirror_x, bool* mirror_y) {
  RECT r{x, y, x + w, y + h};
  *mirror_x = w < 0;
  *mirror_y = h < 0;
  // The pixel at x belongs to the mirrored rectangle: x = 10 and w = -3 give 8 to 11, which is
  // pixels 8, 9 and 10. The next line builds on `r`, so both directions can be mirrored at once.
  if (w < 0) r = RECT{x + w + 1, r.top, x + 1, r.bottom};
  if (h < 0) r = RECT{r.left, y + h + 1, r.right, y + 1};
  return r;
}

// Sets up colour conversion for the target. When colour pixels go to a monochrome surface, they
// are judged against the background colour of the source DC, or white without a source state.
ToDest to_dest_for_dc(const Surface& dst, const Surface* src_surface, const DcState* src_state) {
  ToDest to;
  to.dst = &dst;
  if (dst.monochrome_device() && src_surface != nullptr && !src_surface->monochrome_device()) {
    to.mono_by_background = true;
    to.background = rgb24(src_state != nullptr ? (src_state->bk & 0xFFFFFF) : RGB(255, 255, 255));
  }
  return to;
}

// Common body of BitBlt and StretchBlt. The operation decides what is needed: the brush is read
// only if the pattern takes part, and the source DC is opened only if the source does, so `source`
// may be 0 for a plain fill.
bool blt_between(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop,
                 bool stretched) {
  Drawing d;
  if (!begin_drawing(dest, d)) return false;
  uint8_t rop3 = rop3_index(rop);
  Paint pattern;
  if (rop_uses_pattern(rop3)) pattern = brush_paint(d);
  bool mx = false, my = false;
  RECT dst_rect = d.to_surface(signed_rect(x, y, w, h, &mx, &my));
  if (!rop_uses_source(rop3)) {
    fill_rect(*d.surface, d.clip, dst_rect, pattern, rop3);
    return true;
  }
  Drawing s;
  if (!begin_reading(source, s)) return false;
  bool smx = false, smy = false;
  RECT src_rect = s.to_surface(signed_rect(sx, sy, sw, sh, &smx, &smy));
  // Mirroring both the source and the destination cancels out, so just a difference between the
  // two flips the picture.
  mx = mx != smx;
  my = my != smy;
  if (!stretched) {
    // Only the part of the source that exists is copied.
    RECT inside = rect_intersect(src_rect, RECT{0, 0, s.surface->width(), s.surface->height()});
    // A source rectangle wholly outside its surface draws nothing, yet the call succeeds.
    if (rect_empty(inside)) return true;
    // The destination loses the same margins as the source, which fits because BitBlt passes one
    // size for both. Reading 90 to 110 from a surface 100 wide cuts 10 from the right of each.
    dst_rect.left += inside.left - src_rect.left;
    dst_rect.top += inside.top - src_rect.top;
    dst_rect.right -= src_rect.right - inside.right;
    dst_rect.bottom -= src_rect.bottom - inside.bottom;
    src_rect = inside;
  }
  // The destination's state is passed because its text and background colours are what a
  // monochrome source is painted with.
  SourceImage image = surface_source(*s.surface, &d.dc->state);
  // Between two monochrome surfaces those colours must take no part, so plain black and white
  // replace them.
  if (d.surface->monochrome_device() && s.surface->monochrome_device()) {
    image.rgb[0] = 0;
    image.rgb[1] = 0xFFFFFF;
  }
  ToDest to = to_dest_for_dc(*d.surface, s.surface.get(), &s.dc->state);
  // Copying a surface onto itself reads a copy of the source first.
  std::shared_ptr<Surface> copy;
  // Without the copy an overlapping move would read its own output: shifting columns 0 to 10 right
  // by 5 could overwrite column 5 before it is read.
  if (d.surface == s.surface) {
    copy = Surface::make(s.surface->width(), s.surface->height(), s.surface->bpp(), 4);
    for (int row = 0; row < copy->height(); ++row) {
      std::copy_n(s.surface->row(row), std::min(copy->row_bytes(), s.surface->row_bytes()), copy->row(row));
    }
    // Size and colours stay as they were; only the place of the rows changes. `copy` has to live
    // until stretch returns, since `image` merely points into it.
    image.row0 = copy->row(0);
    image.stride = copy->stride();
  }
  stretch(*d.surface, d.clip, dst_rect, mx, my, image, src_rect, d.dc->state.stretch_mode, to,
          rop_uses_pattern(rop3) ? &pattern : nullptr, rop3);
  return true;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  // Negative sizes fail here, so the unstretched path never mirrors. A zero size goes on and draws
  // nothing.
  if (width < 0 || height < 0) return FALSE;
  return blt_between(dest, x, y, width, height, source, sx, sy, width, height, rop, false) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                int sheight, DWORD rop) {
  // An empty destination is a success with nothing to do, while an empty source for a real
  // destination is a failure. Negative sizes pass and mirror the picture.
  if (width == 0 || height == 0) return TRUE;
  if (swidth == 0 || sheight == 0) return FALSE;
  return blt_between(dest, x, y, width, height, source, sx, sy, swidth, sheight, rop, true) ? TRUE : FALSE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  uint8_t rop3 = rop3_index(rop);
  // There is no source DC to read from, so operations that need one are refused before drawing
  // begins.
  if (rop_uses_source(rop3)) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  RECT r{x, y, x + width, y + height};
  // Negative sizes only swap the edges, unlike signed_rect: x = 10 and width = -3 cover pixels 7,
  // 8 and 9.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  Paint pattern = rop_uses_pattern(rop3) ? brush_paint(d) : Paint{};
  fill_rect(*d.surface, d.clip, d.to_surface(r), pattern, rop3);
  return TRUE;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Drawing d;
  if (!begin_drawing(dc, d)) return 0;
  DibFormat f;
  // An unusable header gives GDI_ERROR, whereas the other early exits give 0.
  if (!read_dib_format(info, usage, d.dc.get(), &f)) return static_cast<int>(GDI_ERROR);
  uint8_t rop3 = rop3_index(rop);
  if (bits == nullptr && rop_uses_source(rop3)) return 0;
  if (width == 0 || height == 0 || swidth == 0 || sheight == 0) return 0;
  bool mx = false, my = false, smx = false, smy = false;
  RECT dst_rect = d.to_surface(signed_rect(x, y, width, height, &mx, &my));
  // Still in the DIB's own row count at this point. After the flip below, rows 0 to 4 of a
  // bottom-up DIB 10 high become rows 6 to 10 from the top.
  RECT src = signed_rect(sx, sy, swidth, sheight, &smx, &smy);
  // A bottom-up DIB counts its source rows from the bottom.
  if (!f.top_down) src = RECT{src.left, f.height - src.bottom, src.right, f.height - src.top};
  Paint pattern = rop_uses_pattern(rop3) ? brush_paint(d) : Paint{};
  if (!rop_uses_source(rop3)) {
    fill_rect(*d.surface, d.clip, dst_rect, pattern, rop3);
    return std::abs(sheight);
  }
  SourceImage image = dib_source(f, bits);
  ToDest to;
  to.dst = d.surface.get();
  stretch(*d.surface, d.clip, dst_rect, mx != smx, my != smy, image, src, d.dc->state.stretch_mode, to,
          rop_uses_pattern(rop3) ? &pattern : nullptr, rop3);
  // Reports the source rows asked for, whatever the clip let through.
  return std::abs(sheight);
}

// Draws, unscaled, the part of a DIB that the supplied band of rows covers, so a picture can be
// sent in several calls with the same rectangle and different `start` values.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  Drawing d;
  if (!begin_drawing(dc, d) || bits == nullptr) return 0;
  DibFormat f;
  if (!read_dib_format(info, usage, d.dc.get(), &f)) return 0;
  // The size limit also makes the conversions of width and height to int below exact.
  if (width == 0 || height == 0 || lines == 0 || width > 65535 || height > 65535) return 0;
  if (start >= static_cast<UINT>(f.height)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(f.height) - start);
  // The bits hold the rows [start, start + lines), counted the DIB's way.
  DibFormat band = f;
  band.height = static_cast<int>(lines);
  SourceImage image = dib_source(band, bits);
  int h = static_cast<int>(height);
  int w = static_cast<int>(width);
  // Rows of the source rectangle, counted the DIB's way, that the bits hold.
  int first = std::max(sy, static_cast<int>(start));
  int last = std::min(sy + h, static_cast<int>(start + lines));
  if (first >= last) return static_cast<int>(lines);
  RECT src_rect, dst_rect;
  if (f.top_down) {
    src_rect = RECT{sx, first - static_cast<int>(start), sx + w, last - static_cast<int>(start)};
    dst_rect = RECT{x, y + (first - sy), x + w, y + (last - sy)};
  } else {
    // Band row r (top-down) is DIB row start + lines - 1 - r.
    int top_row = static_cast<int>(start + lines) - last;
    src_rect = RECT{sx, top_row, sx + w, top_row + (last - first)};
    // The highest DIB row goes to the top: with sy 0, h 5 and y 20, those three rows land on 20 to
    // 23, leaving 23 and 24 for DIB rows 1 and 0.
    dst_rect = RECT{x, y + (sy + h - last), x + w, y + (sy + h - last) + (last - first)};
  }
  RECT inside = rect_intersect(src_rect, RECT{0, 0, f.width, band.height});
  if (rect_empty(inside)) return static_cast<int>(lines);
  // Both rectangles are trimmed by the same margins, so they stay equal in size and the stretch
  // below does not scale.
  dst_rect.left += inside.left - src_rect.left;
  dst_rect.top += inside.top - src_rect.top;
  dst_rect.right -= src_rect.right - inside.right;
  dst_rect.bottom -= src_rect.bottom - inside.bottom;
  ToDest to;
  to.dst = d.surface.get();
  // The destination is converted to surface coordinates only here, after the trimming. 0xCC is the
  // plain source copy, which needs no pattern.
  stretch(*d.surface, d.clip, d.to_surface(dst_rect), false, false, image, inside, COLORONCOLOR, to, nullptr, 0xCC);
  return static_cast<int>(lines);
}

}  // extern "C"
