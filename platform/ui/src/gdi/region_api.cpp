// Region objects and the clip region of DCs.

#include <algorithm>

#include "drawing.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// Implements the region handle calls and the clip region of device contexts on top of Region.
// Calls on region objects look up the handle and work on the stored Region directly. Calls that
// paint or test visibility first fill a Drawing, whose clip is in surface coordinates, and shift
// logical coordinates by sx and sy to match it. The clip in the DC state is optional: when it is
// unset, no application clip applies, which differs from a clip that is set but empty.
constexpr LONG kFar = 1 << 27;
// Stands in for an unset clip when an operation needs a real operand. The bounds of plus or minus
// 134217728 leave room in a 32-bit LONG for later offsets.
const RECT kEverything{-kFar, -kFar, kFar, kFar};

std::shared_ptr<RegionObject> region_of(HRGN handle) { return get<RegionObject>(handle, OBJ_REGION); }

// Maps logical to device coordinates by translation alone. With a viewport origin of 10 and a
// window origin of 3, x = 5 becomes 12. Swapped corners are put in order first.
RECT device_rect(const DeviceContext& dc, int l, int t, int r, int b) {
  int dx = dc.state.viewport_org.x - dc.state.window_org.x;
  int dy = dc.state.viewport_org.y - dc.state.window_org.y;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l + dx, t + dy, r + dx, b + dy};
}

// An unset clip counts as one simple rectangle.
int kind_of(const std::optional<Region>& clip) { return clip ? clip->kind() : SIMPLEREGION; }

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Equal coordinates still produce a valid handle, to an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<RegionObject>();
  r->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  return add_object(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  // The comma operator drops the result of fail and returns a null handle.
  if (rect == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = region_of(region);
  if (!r) return FALSE;
  r->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  return TRUE;
}

// dest must already be a valid region handle. It may also be one of the sources, since the
// combined region is complete before it is assigned.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = region_of(dest);
  auto ra = region_of(a);
  if (!d || !ra) return ERROR;
  // RGN_COPY is handled before b is looked up, so b may be anything in this mode.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.kind();
  }
  auto rb = region_of(b);
  if (!rb || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  d->region = Region::combine(ra->region, rb->region, mode);
  return d->region.kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = region_of(a), rb = region_of(b);
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = region_of(region);
  if (!r) return ERROR;
  r->region.offset(dx, dy);
  return r->region.kind();
}

int GetRgnBox(HRGN region, LPRECT box) {
  auto r = region_of(region);
  if (!r || box == nullptr) return ERROR;
  *box = r->region.bounds();
  return r->region.kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = region_of(region);
  return r && r->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = region_of(region);
  return r && rect != nullptr && r->region.intersects(*rect) ? TRUE : FALSE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  auto r = region_of(region);
  auto b = brush_of(brush);
  Drawing d;
  if (!r || !b || !begin_drawing(dc, d)) return FALSE;
  Region area = r->region;
  // sx(0) and sy(0) give the surface position of the logical origin, which moves the private copy
  // into the coordinates of d.clip.
  area.offset(d.sx(0), d.sy(0));
  area.intersect(d.clip);
  Paint p = realize_brush(*d.dc, *b, *d.surface, d.device_origin());
  // The rectangles are already clipped, so each serves as its own clip region. 0xF0 is the raster
  // operation that copies the pattern.
  for (const RECT& rect : area.rects()) fill_rect(*d.surface, Region(rect), rect, p, 0xF0);
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  auto c = get_dc(dc);
  if (!c || !c->state.brush) return FALSE;
  return FillRgn(dc, region, c->state.brush->handle);
}

BOOL InvertRgn(HDC dc, HRGN region) {
  auto r = region_of(region);
  Drawing d;
  if (!r || !begin_drawing(dc, d)) return FALSE;
  Region area = r->region;
  area.offset(d.sx(0), d.sy(0));
  area.intersect(d.clip);
  // 0x55 inverts the destination and needs no pattern, so a null Paint will do. The rectangles are
  // disjoint; any overlap would be inverted twice and end up unchanged.
  for (const RECT& rect : area.rects()) fill_rect(*d.surface, Region(rect), rect, Paint{}, 0x55);
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  auto r = region_of(region);
  auto b = brush_of(brush);
  Drawing d;
  // Widths below 1 must be refused, because a step of 0 would keep the loops below from ending.
  if (!r || !b || !begin_drawing(dc, d) || width < 1 || height < 1) return FALSE;
  // The frame is what the region loses when shrunk by the widths.
  Region inner = r->region;
  // Visits offsets -width, 0 and +width, and likewise for height. A region spanning x from 0 to 10
  // with width 1 shrinks to 1 to 9, which leaves a frame one pixel wide on each side.
  for (int dx = -width; dx <= width; dx += width) {
    for (int dy = -height; dy <= height; dy += height) {
      Region moved = r->region;
      moved.offset(dx, dy);
      inner.intersect(moved);
    }
  }
  Region frame = Region::combine(r->region, inner, RGN_DIFF);
  frame.offset(d.sx(0), d.sy(0));
  frame.intersect(d.clip);
  Paint p = realize_brush(*d.dc, *b, *d.surface, d.device_origin());
  for (const RECT& rect : frame.rects()) fill_rect(*d.surface, Region(rect), rect, p, 0xF0);
  return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  auto c = get_dc(dc);
  if (!c) return ERROR;
  // A null region removes the clip, which makes sense only for RGN_COPY; other modes fail and
  // leave the clip as it was.
  if (region == 0) {
    if (mode != RGN_COPY) return ERROR;
    c->state.clip.reset();
    return SIMPLEREGION;
  }
  auto r = region_of(region);
  if (!r) return ERROR;
  Region base = c->state.clip ? *c->state.clip : Region(kEverything);
  switch (mode) {
    case RGN_COPY:
      // The DC takes a copy, so later changes to the region object do not affect its clip.
      c->state.clip = r->region;
      break;
    case RGN_AND:
    case RGN_OR:
    case RGN_XOR:
    case RGN_DIFF:
      c->state.clip = Region::combine(base, r->region, mode);
      break;
    default:
      return ERROR;
  }
  return kind_of(c->state.clip);
}

// Takes logical coordinates, unlike ExtSelectClipRgn, which uses the region's coordinates
// unshifted. With no clip set, the rectangle itself becomes the clip.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto c = get_dc(dc);
  if (!c) return ERROR;
  RECT r = device_rect(*c, left, top, right, bottom);
  if (c->state.clip) {
    c->state.clip->intersect(r);
  } else {
    c->state.clip = Region(r);
  }
  return kind_of(c->state.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto c = get_dc(dc);
  if (!c) return ERROR;
  RECT r = device_rect(*c, left, top, right, bottom);
  // Subtraction needs something to subtract from, so an unset clip first becomes the huge
  // rectangle.
  if (!c->state.clip) c->state.clip = Region(kEverything);
  c->state.clip->subtract(r);
  return kind_of(c->state.clip);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  auto c = get_dc(dc);
  if (!c) return ERROR;
  if (c->state.clip) c->state.clip->offset(dx, dy);
  return kind_of(c->state.clip);
}

int GetClipBox(HDC dc, LPRECT rect) {
  Drawing d;
  if (rect == nullptr || !begin_reading(dc, d)) return ERROR;
  RECT b = d.clip.bounds();
  // The bounds are shifted back from surface to logical coordinates. An empty clip is reported as
  // all zeros, since shifting its zero bounds would give a misplaced rectangle.
  int ox = d.sx(0), oy = d.sy(0);
  *rect = d.clip.empty() ? RECT{0, 0, 0, 0} : rect_offset(b, -ox, -oy);
  return d.clip.kind();
}

// Returns -1 for a bad handle, 0 when no clip is set, leaving the region untouched, and 1 after
// copying the clip into it.
int GetClipRgn(HDC dc, HRGN region) {
  auto c = get_dc(dc);
  auto r = region_of(region);
  if (!c || !r) return -1;
  if (!c->state.clip) return 0;
  r->region = *c->state.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  Drawing d;
  if (!begin_reading(dc, d)) return FALSE;
  // The clip is tested in surface coordinates, so the logical point is converted first.
  return d.clip.contains(d.sx(x), d.sy(y)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  Drawing d;
  if (rect == nullptr || !begin_reading(dc, d)) return FALSE;
  return d.clip.intersects(d.to_surface(*rect)) ? TRUE : FALSE;
}

}  // extern "C"
