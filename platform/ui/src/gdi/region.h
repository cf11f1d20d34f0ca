#pragma once
// A region: a set of pixels kept as disjoint rectangles in y-x bands (each
// band a run of rows, its rectangles sorted by x and not touching; equal
// neighbouring bands merged), so that equal regions compare equal.

#include <vector>

#include "win/types.h"

namespace zwin::ui {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);

  bool empty() const { return rects_.empty(); }
  const std::vector<RECT>& rects() const { return rects_; }
  RECT bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const;
  bool contains(int x, int y) const;
  bool intersects(const RECT& rect) const;

  void offset(int dx, int dy);
  void clear() { rects_.clear(); }
  void set(const RECT& rect);

  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF.
  static Region combine(const Region& a, const Region& b, int mode);
  Region& unite(const Region& other);
  Region& unite(const RECT& rect);
  Region& intersect(const RECT& rect);
  Region& intersect(const Region& other);
  Region& subtract(const RECT& rect);
  Region& subtract(const Region& other);

  bool operator==(const Region& other) const;

 private:
  std::vector<RECT> rects_;
};

inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (rect_empty(r)) return RECT{0, 0, 0, 0};
  return r;
}
inline RECT rect_offset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}
inline bool rect_contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace zwin::ui
