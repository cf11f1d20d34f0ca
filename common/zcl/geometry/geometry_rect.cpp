// Rectangles: the platform's rectangle operations, their 32-bit counterparts
// and growing a rectangle to a grid.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/geometry.h"

namespace {

// Rectangle operations in two families over shared helpers that treat right and bottom as
// exclusive edges. The plain set, copy and offset calls forward to their ZCL32 counterparts and
// keep full 32-bit values. The two families part in intersection, where they differ in what an
// empty result stores, and in growing to a grid, where the older call cuts the edges to 16 bits.
constexpr bool is_empty(const RECT& r) { return !(r.left < r.right && r.top < r.bottom); }

// Disjoint inputs give an inverted rectangle, with left above right or top above bottom, so
// callers test the result with is_empty.
constexpr RECT overlap(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

constexpr RECT blown_up(const RECT& r, LONG x_grid, LONG y_grid) {
  // With a grid of 8, {3, 5, 17, 16} becomes {0, 0, 24, 16}; an edge already on the grid stays,
  // and a grid of 0 leaves its axis alone.
  return {zcl::round_down(r.left, x_grid), zcl::round_down(r.top, y_grid), zcl::round_up(r.right, x_grid),
          zcl::round_up(r.bottom, y_grid)};
}

}  // namespace

ZCLAPI ZERR ZCLSetRect(RECT* rect, LONG left, LONG top, LONG right, LONG bottom) {
  return ZCL32SetRect(rect, left, top, right, bottom);
}

ZCLAPI ZERR ZCLCopyRect(RECT* dest, const RECT* src) { return ZCL32CopyRect(dest, src); }

// Windows semantics: an empty overlap (or an empty input) stores all zeros.
ZCLAPI BOOL ZCLIntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  // Tested apart from the inputs because a null input still clears dest.
  if (dest == nullptr) return FALSE;
  if (a == nullptr || b == nullptr) {
    *dest = {};
    return FALSE;
  }
  // Held in a local until the tests are done, so dest may be the same rectangle as a or b.
  const RECT r = overlap(*a, *b);
  if (is_empty(*a) || is_empty(*b) || is_empty(r)) {
    *dest = {};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

ZCLAPI ZERR ZCLOffsetRect(RECT* rect, LONG dx, LONG dy) { return ZCL32OffsetRect(rect, dx, dy); }

ZCLAPI BOOL ZCLIsRectEmpty(const RECT* rect) { return rect == nullptr || is_empty(*rect) ? TRUE : FALSE; }

ZCLAPI ZERR ZCL32SetRect(RECT* rect, LONG left, LONG top, LONG right, LONG bottom) {
  if (rect == nullptr) return ZERR_NULL_POINTER;
  *rect = {left, top, right, bottom};
  return ZERR_OK;
}

ZCLAPI ZERR ZCL32CopyRect(RECT* dest, const RECT* src) {
  if (dest == nullptr || src == nullptr) return ZERR_NULL_POINTER;
  *dest = *src;
  return ZERR_OK;
}

ZCLAPI ZERR ZCL32OffsetRect(RECT* rect, LONG dx, LONG dy) {
  if (rect == nullptr) return ZERR_NULL_POINTER;
  *rect = zcl::offset_rect(*rect, {dx, dy});
  return ZERR_OK;
}

ZCLAPI LONG ZCL32IntersectRect(RECT* result, const RECT* a, const RECT* b) {
  // Unlike ZCLIntersectRect, an empty overlap is stored as computed: {0, 0, 10, 10} with {20, 0,
  // 30, 10} leaves {20, 0, 10, 10} and returns 0.
  if (result == nullptr || a == nullptr || b == nullptr) return 0;
  *result = overlap(*a, *b);
  return is_empty(*result) ? 0 : 1;
}

ZCLAPI LONG ZCL32IsRectEmpty(const RECT* rect) { return rect == nullptr || is_empty(*rect) ? 1 : 0; }

ZCLAPI RECT* ZCLBlowupRect(RECT* rect, LONG xGrid, LONG yGrid) {
  // The overflow status is dropped since the return value is the pointer; an edge of 40000 is
  // stored as -25536.
  if (rect != nullptr) zcl::store_cut16(*rect, blown_up(*rect, xGrid, yGrid));
  return rect;
}

ZCLAPI RECT* ZCL32BlowupRect(RECT* rect, LONG xGrid, LONG yGrid) {
  if (rect != nullptr) *rect = blown_up(*rect, xGrid, yGrid);
  return rect;
}
