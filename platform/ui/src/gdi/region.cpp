// Region arithmetic by sweeping the rows: at every band edge of either
// operand the x-intervals of both are combined.

#include "region.h"

#include <algorithm>

#include "win/ui/gdi.h"

namespace zwin::ui {

namespace {

// Computes unions, intersections, differences and symmetric differences of pixel sets stored as
// sorted rectangles. Region::combine collects the top and bottom edges of both operands, and for
// each strip between neighbouring edges spans_at fetches the x-intervals, combine_spans merges
// them by mode and append_band adds the result. The private helpers trust their input to be sorted
// and disjoint, and they produce output of the same form. The early exits in contains and
// intersects, the shortcut in bounds and the plain comparison in operator== all depend on that
// form.
struct Span {
  LONG left;
  LONG right;
};

// The x-intervals of a canonical region that cover the rows [y0, y1), which
// lie inside one of its bands or outside all of them.
void spans_at(const std::vector<RECT>& rects, LONG y0, std::vector<Span>& out) {
  out.clear();
  // Bands are sorted by top; rectangles of a band share top and bottom.
  auto it = std::lower_bound(rects.begin(), rects.end(), y0,
                             [](const RECT& r, LONG y) { return r.bottom <= y; });
  // Bottoms rise along with tops, so the binary search stops at the first rectangle ending below
  // y0. If that one starts after y0, the row falls in a gap and out stays empty.
  for (; it != rects.end() && it->top <= y0; ++it) {
    if (it->bottom > y0) out.push_back({it->left, it->right});
  }
}

// Decides membership of one elementary interval from its membership in each operand. Only RGN_DIFF
// depends on the operand order.
bool keep(bool in_a, bool in_b, int mode) {
  switch (mode) {
    case RGN_AND:
      return in_a && in_b;
    case RGN_OR:
      return in_a || in_b;
    case RGN_XOR:
      return in_a != in_b;
    case RGN_DIFF:
      return in_a && !in_b;
    default:
      // An unknown mode keeps nothing, so a sweep with it yields an empty region.
      return false;
  }
}

// Cuts the x axis at every edge of either list, so each piece lies wholly inside or outside each
// operand. With a = [0,10) and b = [5,15) the pieces are [0,5), [5,10) and [10,15); RGN_XOR keeps
// the first and last, RGN_AND the middle one.
void combine_spans(const std::vector<Span>& a, const std::vector<Span>& b, int mode, std::vector<Span>& out) {
  out.clear();
  std::vector<LONG> edges;
  edges.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) {
    edges.push_back(s.left);
    edges.push_back(s.right);
  }
  for (const Span& s : b) {
    edges.push_back(s.left);
    edges.push_back(s.right);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // Both indices only move forward, because the pieces are visited from left to right and the
  // spans are sorted.
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    LONG x0 = edges[i], x1 = edges[i + 1];
    while (ia < a.size() && a[ia].right <= x0) ++ia;
    while (ib < b.size() && b[ib].right <= x0) ++ib;
    bool in_a = ia < a.size() && a[ia].left <= x0;
    bool in_b = ib < b.size() && b[ib].left <= x0;
    if (!keep(in_a, in_b, mode)) continue;
    // Touching pieces are joined, as spans of a band must not touch: RGN_OR on the example above
    // gives the single span [0,15).
    if (!out.empty() && out.back().right == x0) {
      out.back().right = x1;
    } else {
      out.push_back({x0, x1});
    }
  }
}

// Appends a band, merging it into the band above when that one ends where it
// starts and has the same intervals.
void append_band(std::vector<RECT>& rects, size_t& last_band, const std::vector<Span>& spans, LONG y0, LONG y1) {
  if (spans.empty()) return;
  // last_band is the index where the newest band begins, so the size difference is its rectangle
  // count. An empty strip leaves last_band alone, and the bottom test then stops a merge across
  // the gap.
  if (last_band < rects.size() && rects[last_band].bottom == y0 && rects.size() - last_band == spans.size()) {
    bool same = true;
    for (size_t i = 0; i < spans.size(); ++i) {
      const RECT& r = rects[last_band + i];
      if (r.left != spans[i].left || r.right != spans[i].right) {
        same = false;
        break;
      }
    }
    if (same) {
      for (size_t i = last_band; i < rects.size(); ++i) rects[i].bottom = y1;
      return;
    }
  }
  last_band = rects.size();
  for (const Span& s : spans) rects.push_back({s.left, y0, s.right, y1});
}

}  // namespace

Region::Region(const RECT& rect) { set(rect); }

// Accepts corners in either order. A rectangle without area leaves the list empty, so no empty
// rectangle is ever stored here.
void Region::set(const RECT& rect) {
  rects_.clear();
  RECT r = rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (!rect_empty(r)) rects_.push_back(r);
}

RECT Region::bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  // The first rectangle already has the smallest top, so the loop widens only the other three
  // sides.
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int Region::kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::contains(int x, int y) const {
  for (const RECT& r : rects_) {
    if (r.top > y) break;
    if (rect_contains(r, x, y)) return true;
  }
  return false;
}

bool Region::intersects(const RECT& rect) const {
  for (const RECT& r : rects_) {
    if (r.top >= rect.bottom) break;
    if (!rect_empty(rect_intersect(r, rect))) return true;
  }
  return false;
}

void Region::offset(int dx, int dy) {
  for (RECT& r : rects_) r = rect_offset(r, dx, dy);
}

// For the union of (0,0,10,10) and (5,5,15,15) the row edges are 0, 5, 10 and 15. The strips give
// x-spans [0,10), [0,15) and [5,15), hence three rectangles.
Region Region::combine(const Region& a, const Region& b, int mode) {
  Region out;
  // With an empty operand the answer is empty or a copy of one operand, which is already in
  // canonical form.
  if (mode == RGN_AND && (a.empty() || b.empty())) return out;
  if (mode == RGN_DIFF && (a.empty() || b.empty())) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.empty()) return b;
  if ((mode == RGN_OR || mode == RGN_XOR) && b.empty()) return a;
  std::vector<LONG> ys;
  ys.reserve((a.rects_.size() + b.rects_.size()) * 2);
  for (const RECT& r : a.rects_) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (const RECT& r : b.rects_) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Span> sa, sb, result;
  // The largest size_t is not below any list size, so the first band cannot be merged with one
  // before it.
  size_t last_band = static_cast<size_t>(-1);
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    spans_at(a.rects_, ys[i], sa);
    spans_at(b.rects_, ys[i], sb);
    combine_spans(sa, sb, mode, result);
    append_band(out.rects_, last_band, result, ys[i], ys[i + 1]);
  }
  return out;
}

Region& Region::unite(const Region& other) { return *this = combine(*this, other, RGN_OR); }
Region& Region::unite(const RECT& rect) { return unite(Region(rect)); }
Region& Region::intersect(const Region& other) {
  // A single rectangle on either side needs no sweep.
  if (other.rects_.size() == 1) return intersect(other.rects_.front());
  if (rects_.size() == 1) {
    // Intersection is symmetric, so the operands trade places; the rectangle must be copied before
    // rects_ is overwritten.
    const RECT only = rects_.front();
    rects_ = other.rects_;
    return intersect(only);
  }
  return *this = combine(*this, other, RGN_AND);
}
Region& Region::subtract(const Region& other) { return *this = combine(*this, other, RGN_DIFF); }
Region& Region::subtract(const RECT& rect) { return subtract(Region(rect)); }

Region& Region::intersect(const RECT& rect) {
  if (rects_.size() == 1) {
    const RECT c = rect_intersect(rects_.front(), rect);
    if (rect_empty(c)) {
      rects_.clear();
    } else {
      rects_.front() = c;
    }
    return *this;
  }
  // Cutting every rectangle keeps the bands; only merges may be missed, so
  // run the general form when more than one rectangle survives.
  std::vector<RECT> cut;
  cut.reserve(rects_.size());
  for (const RECT& r : rects_) {
    RECT c = rect_intersect(r, rect);
    if (!rect_empty(c)) cut.push_back(c);
  }
  if (cut.size() <= 1) {
    rects_ = std::move(cut);
    return *this;
  }
  // For example, bands with spans [0,10) and [0,20) both become [0,10) when cut at x = 10. They
  // must then merge into one rectangle, or equal regions would compare unequal.
  return *this = combine(*this, Region(rect), RGN_AND);
}

bool Region::operator==(const Region& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT& a = rects_[i];
    const RECT& b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

}  // namespace zwin::ui
