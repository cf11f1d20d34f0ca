#pragma once
// The raster engine: raster operations applied to the destination's own
// pixel bytes, brushes realized as 8 x 8 patterns, and block transfers with
// stretching and colour conversion.

#include <array>
#include <cstdint>

#include "gdi_object.h"
#include "region.h"
#include "surface.h"

namespace zwin::ui {

// A brush, pen or text colour realized for one surface.
struct Paint {
  bool null = true;
  bool solid = true;
  uint32_t pixel = 0;  // the solid colour in the surface's format
  std::array<std::array<uint32_t, 8>, 8> pixels{};
  std::array<uint8_t, 8> drawn{};  // bit 7 - x of row y: the pattern pixel is drawn
  bool transparent = false;        // some pattern pixels leave the destination alone
  int org_x = 0;                   // surface coordinates of pattern pixel (0, 0)
  int org_y = 0;
};

Paint solid_paint(const Surface& s, COLORREF colour);
// A brush for drawing through a DC whose device origin lies at `origin` of
// the surface (hatch backgrounds follow the DC's background mode and colour).
Paint realize_brush(const DeviceContext& dc, const Brush& brush, const Surface& s, POINT origin);

uint8_t rop3_of_rop2(int rop2);
inline uint8_t rop3_index(DWORD rop) { return static_cast<uint8_t>(rop >> 16); }
bool rop_uses_source(uint8_t rop3);
bool rop_uses_pattern(uint8_t rop3);
bool rop_uses_dest(uint8_t rop3);

void write_pixel(uint8_t* row, int bpp, int x, uint32_t pixel);

// Pixels of a source already in the destination's format, for the pixels
// [x0, x1) of destination row y, written where the destination row keeps them.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual void row(int y, int x0, int x1, uint8_t* out) = 0;
  // Whether the source may read the surface's own memory; a copy from a
  // source that does not is written straight into the surface's rows.
  virtual bool reads(const Surface&) const { return true; }
};

// A solid colour copied onto 24-bit rows (pen strokes, text, backgrounds)
// is written in place: the general road's set-up costs more than the few
// pixels of a glyph span or of a line's row.
inline bool solid_copy_24(const Surface& s, const Paint* paint, uint8_t rop3) {
  return rop3 == 0xF0 && s.bpp() == 24 && paint != nullptr && !paint->null && paint->solid && !paint->transparent;
}
inline void put_solid_24(Surface& s, int y, int x0, int x1, uint32_t pixel) {
  uint8_t* q = s.row(y) + static_cast<size_t>(x0) * 3;
  const auto c0 = static_cast<uint8_t>(pixel), c1 = static_cast<uint8_t>(pixel >> 8),
             c2 = static_cast<uint8_t>(pixel >> 16);
  for (int x = x0; x < x1; ++x, q += 3) {
    q[0] = c0;
    q[1] = c1;
    q[2] = c2;
  }
}

// Applies a ternary raster operation to the pixels [x0, x1) of row y.
void apply_row(Surface& s, int y, int x0, int x1, const uint8_t* source, const Paint* pattern, uint8_t rop3);
// The same over a rectangle clipped by a region (surface coordinates).
void apply_rect(Surface& s, const Region& clip, const RECT& area, RowSource* source, const Paint* pattern,
                uint8_t rop3);
void fill_rect(Surface& s, const Region& clip, const RECT& area, const Paint& paint, uint8_t rop3);
// One span, already clipped.
inline void fill_span(Surface& s, int y, int x0, int x1, const Paint& paint, uint8_t rop3) {
  if (x1 > x0) apply_row(s, y, x0, x1, nullptr, &paint, rop3);
}
// A span clipped by a region.
void fill_span_clipped(Surface& s, const Region& clip, int y, int x0, int x1, const Paint& paint, uint8_t rop3);

// A picture to copy from, top-down, with the packed 0x00RRGGBB colour of
// each index for 1- and 8-bit pixels.
struct SourceImage {
  const uint8_t* row0 = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int bpp = 0;
  std::array<uint32_t, 256> rgb{};
  const uint8_t* row(int y) const { return row0 + static_cast<ptrdiff_t>(y) * stride; }
};

// How a colour becomes a destination pixel.
struct ToDest {
  const Surface* dst = nullptr;
  bool mono_by_background = false;  // colour to monochrome device: the background colour is white
  uint32_t background = 0;          // packed colour
  uint32_t operator()(uint32_t rgb) const;
};

// Copies the source rectangle (top-down coordinates) into the destination
// rectangle (surface coordinates), scaled by the stretch mode, mirrored when
// asked, clipped by the region, through the raster operation.
void stretch(Surface& dst, const Region& clip, const RECT& dst_rect, bool mirror_x, bool mirror_y,
             const SourceImage& src, const RECT& src_rect, int stretch_mode, const ToDest& to, const Paint* pattern,
             uint8_t rop3);

}  // namespace zwin::ui
