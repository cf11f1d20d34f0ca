// Pixels, lines, rectangles, ellipses, polygons and 3-D edges.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "drawing.h"
#include "win/error.h"
#include "win/ui/window.h"

namespace zwin::ui {
namespace {

// Pixels of a shape as merged horizontal spans per row, so that every pixel
// is drawn once (an XOR pen drawn twice then leaves nothing).
class SpanSet {
 public:
  // Queues pixels x0 to x1 - 1 of row y. Empty and reversed spans are turned away before rows_[y]
  // can create an entry, so a row in the map holds at least one span, which fill() relies on.
  // Spans may overlap and arrive in any order.
  void add(int y, int x0, int x1) {
    if (x1 <= x0) return;
    rows_[y].push_back({x0, x1});
  }
  // Sorts a row's spans, then lets [a, b) grow while the next span starts at or before b and
  // paints it once a hole follows. Spans {2, 5}, {4, 9} and {12, 14} are painted as [2, 9) and
  // [12, 14). The rows stay queued, so a second call would paint them again.
  void fill(Surface& s, const Region& clip, const Paint& paint, uint8_t rop) {
    if (paint.null) return;
    for (auto& [y, spans] : rows_) {
      std::sort(spans.begin(), spans.end());
      int a = spans.front().first, b = spans.front().second;
      // Runs one step beyond the last span so that the final merged run is painted too; the tests
      // of i against the size keep that step from reading past the vector.
      for (size_t i = 1; i <= spans.size(); ++i) {
        if (i < spans.size() && spans[i].first <= b) {
          b = std::max(b, spans[i].second);
          continue;
        }
        fill_span_clipped(s, clip, y, a, b, paint, rop);
        if (i < spans.size()) {
          a = spans[i].first;
          b = spans[i].second;
        }
      }
    }
    s.touch();
  }
  // Removes another set's pixels from this one.
  void subtract(const SpanSet& other) {
    // Every span starts as one piece and is cut by the other set's spans in turn: {2, 10} minus
    // {4, 6} leaves {2, 4} and {6, 10}. The other set needs no sorting or merging for this.
    for (auto& [y, spans] : rows_) {
      auto it = other.rows_.find(y);
      if (it == other.rows_.end()) continue;
      std::vector<std::pair<int, int>> cut;
      for (auto [a, b] : spans) {
        std::vector<std::pair<int, int>> pieces{{a, b}};
        for (auto [c, e] : it->second) {
          std::vector<std::pair<int, int>> next;
          for (auto [p, q] : pieces) {
            // Spans are half-open, so two that merely touch share no pixel and the piece is kept
            // whole.
            if (e <= p || c >= q) {
              next.push_back({p, q});
              continue;
            }
            if (c > p) next.push_back({p, c});
            if (e < q) next.push_back({e, q});
          }
          pieces.swap(next);
        }
        cut.insert(cut.end(), pieces.begin(), pieces.end());
      }
      spans.swap(cut);
    }
    // Rows cut down to nothing have to go, because fill() reads spans.front() without asking, and
    // empty() looks at the map alone.
    std::erase_if(rows_, [](const auto& kv) { return kv.second.empty(); });
  }
  bool empty() const { return rows_.empty(); }

 private:
  std::map<int, std::vector<std::pair<int, int>>> rows_;
};

// Dash lengths of the cosmetic pen styles (on, off, on, off ...).
const std::vector<int>& dashes(UINT style) {
  // Even indexes are drawn and odd ones are gaps. The patterns have an even number of entries, so
  // wrapping from the last to the first goes from a gap to a dash. An empty pattern stands for an
  // unbroken line.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3}, solid{};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return solid;
  }
}

// One pass of the pen over a path. Thin pens paint as line() is called, wide pens collect pixels
// until finish(), so finish() must follow the last line. The dash position lives here, so a path
// needs one object for all its lines. The Drawing is held by reference and must outlive it.
struct PenStroke {
  const Drawing& d;
  Paint on;
  Paint gap;  // null when gaps are left alone
  uint8_t rop;
  std::vector<int> pattern;
  size_t dash = 0;
  int left = 0;  // pixels left in the current dash
  int width = 1;
  // Pixels of a wide pen, merged before painting so that overlapping caps and joints are not drawn
  // twice.
  SpanSet wide;
  bool is_wide = false;

  explicit PenStroke(const Drawing& drawing) : d(drawing), rop(pen_rop(drawing)) {
    const Pen& pen = *d.dc->state.pen;
    UINT style = pen.log.lopnStyle & PS_STYLE_MASK;
    on = pen_paint(d);
    // Widths of zero or less count as one pixel.
    width = std::max<int>(1, pen.log.lopnWidth.x);
    is_wide = width > 1 && !on.null;
    // Wide pens keep an empty pattern, so dash styles take effect on thin pens alone.
    if (!is_wide) {
      pattern = dashes(style);
      if (!pattern.empty()) left = pattern[0];
      // Gaps get the background colour in OPAQUE mode; otherwise the paint stays null and plot()
      // skips them.
      if (!pattern.empty() && d.dc->state.bk_mode == OPAQUE) gap = solid_paint(*d.surface, resolve_colour(*d.dc, d.dc->state.bk));
    }
  }

  // Draws one pixel and moves the dash pattern on by one. The pattern moves even if the pixel is
  // clipped away, so dashes keep their places when part of a line is hidden.
  void plot(int x, int y) {
    // Read before the counter moves: with {3, 3} the third pixel brings left to 0 and switches to
    // the gap, yet must itself still be drawn.
    bool drawing_on = pattern.empty() || dash % 2 == 0;
    if (!pattern.empty()) {
      if (--left <= 0) {
        dash = (dash + 1) % pattern.size();
        left = pattern[dash];
      }
    }
    const Paint& p = drawing_on ? on : gap;
    if (p.null) return;
    if (rect_contains(RECT{0, 0, d.surface->width(), d.surface->height()}, x, y) && d.clip.contains(x, y)) {
      apply_row(*d.surface, y, x, x + 1, nullptr, &p, rop);
    }
  }

  // A line from a to b in surface coordinates, b left out.
  void line(POINT a, POINT b) {
    if (on.null) return;
    if (is_wide) {
      wide_segment(a, b);
      return;
    }
    // Dashed lines cannot take this shortcut, since their pattern is counted pixel by pixel in
    // plot().
    if (pattern.empty() && (a.x == b.x || a.y == b.y)) {
      straight(a, b);
      return;
    }
    // Bresenham's algorithm for all directions, with dy kept negative. One step may move x, y or
    // both. From (0, 0) to (4, 2), dx is 4, dy is -2 and err starts at 2, which plots (0, 0), (1,
    // 1), (2, 1) and (3, 2).
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // Testing before plotting leaves b out, so a corner shared by two lines of a path is drawn
    // once, as the start of the second. Equal points draw nothing.
    while (x != b.x || y != b.y) {
      plot(x, y);
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    d.surface->touch();
  }

  // A solid horizontal or vertical line as one rectangle of pixels (the
  // clip lies inside the surface).
  void straight(POINT a, POINT b) {
    if (a.x == b.x && a.y == b.y) return;
    // b is left out: the far end of the range loses one pixel.
    const auto range = [](LONG from, LONG to) {
      // From 2 to 5 gives [2, 5), from 5 to 2 gives [3, 6): the start is drawn and the end left
      // out in both directions.
      return from < to ? std::pair<LONG, LONG>{from, to} : std::pair<LONG, LONG>{to + 1, from + 1};
    };
    const auto [x0, x1] = a.y == b.y ? range(a.x, b.x) : std::pair<LONG, LONG>{a.x, a.x + 1};
    const auto [y0, y1] = a.y == b.y ? std::pair<LONG, LONG>{a.y, a.y + 1} : range(a.y, b.y);
    fill_rect(*d.surface, d.clip, RECT{x0, y0, x1, y1}, on, rop);
  }

  // Builds a thick line from a disk at each end, which gives round caps and joints, and a
  // rectangle between them. Nothing is painted yet; the pixels go to `wide`. Unlike a thin line,
  // it covers its end point.
  void wide_segment(POINT a, POINT b) {
    double r = width / 2.0;
    disk(a, r);
    disk(b, r);
    double vx = b.x - a.x, vy = b.y - a.y;
    double len = std::sqrt(vx * vx + vy * vy);
    // Equal points leave just the disk, and the division by len below must not see zero.
    if (len == 0) return;
    double nx = -vy / len * r, ny = vx / len * r;
    // The 0.5 moves the corners to pixel centres, and (nx, ny) is the normal scaled to half the
    // width. A line of width 3 from (0, 0) to (10, 0) gets a rectangle from y = -1 to 2, which is
    // rows -1, 0 and 1.
    std::vector<std::pair<double, double>> quad{{a.x + 0.5 + nx, a.y + 0.5 + ny},
                                                {b.x + 0.5 + nx, b.y + 0.5 + ny},
                                                {b.x + 0.5 - nx, b.y + 0.5 - ny},
                                                {a.x + 0.5 - nx, a.y + 0.5 - ny}};
    add_polygon(wide, quad, WINDING);
  }

  // Takes the pixels whose centres lie within r of the centre of pixel c. With r = 1.5 this is a 3
  // x 3 block: in the row above c, w is about 1.12, giving pixels -1 to 1.
  void disk(POINT c, double r) {
    int top = static_cast<int>(std::floor(c.y + 0.5 - r)), bottom = static_cast<int>(std::ceil(c.y + 0.5 + r));
    for (int y = top; y < bottom; ++y) {
      double fy = y + 0.5 - (c.y + 0.5);
      double h = r * r - fy * fy;
      // Rounding top and bottom outwards can add a row whose centre misses the circle; the square
      // root needs it skipped.
      if (h < 0) continue;
      double w = std::sqrt(h);
      int x0 = static_cast<int>(std::ceil(c.x + 0.5 - w - 0.5));
      int x1 = static_cast<int>(std::ceil(c.x + 0.5 + w - 0.5));
      wide.add(y, x0, x1);
    }
  }

  void finish() {
    if (is_wide) wide.fill(*d.surface, d.clip, on, rop);
  }

  // Scan conversion at pixel centres: for each row, the edges crossing its centre line are
  // collected, sorted by x, and the stretches between neighbours are added to the set as the fill
  // mode says. The last point joins the first, so callers need not close the outline.
  static void add_polygon(SpanSet& set, const std::vector<std::pair<double, double>>& pts, int fill_mode) {
    if (pts.size() < 3) return;
    double top = pts[0].second, bottom = pts[0].second;
    for (const auto& p : pts) {
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
    }
    std::vector<std::pair<double, int>> xs;
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
      double cy = y + 0.5;
      xs.clear();
      for (size_t i = 0; i < pts.size(); ++i) {
        auto [x0, y0] = pts[i];
        auto [x1, y1] = pts[(i + 1) % pts.size()];
        // A horizontal edge crosses no row centre, and would divide by zero below.
        if (y0 == y1) continue;
        // The direction has to be taken before the swap, which makes every edge run downwards.
        int dir = y1 > y0 ? 1 : -1;
        if (y0 > y1) {
          std::swap(x0, x1);
          std::swap(y0, y1);
        }
        // The lower end is left out, so a vertex where two edges meet in passing is counted once
        // rather than twice.
        if (cy < y0 || cy >= y1) continue;
        xs.push_back({x0 + (cy - y0) * (x1 - x0) / (y1 - y0), dir});
      }
      std::sort(xs.begin(), xs.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].second;
        // Crossings at 0, 3, 6 and 9 with directions 1, 1, -1, -1 fill 0 to 9 in WINDING mode,
        // while the other mode fills every second stretch, 0 to 3 and 6 to 9.
        bool inside = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
        if (!inside) continue;
        // Gives the first pixel whose centre is at or right of the crossing: 2.5 gives 2, 2.6
        // gives 3. Both ends round alike, so shapes sharing an edge share no pixel.
        int a = static_cast<int>(std::ceil(xs[i].first - 0.5));
        int b = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
        set.add(y, a, b);
      }
    }
  }
};

// Solves the ellipse equation at each row's centre for the half-width w. In a 4 x 4 box at the
// origin, row 0 has w of about 1.32 and gets pixels 1 and 2, while row 1 has about 1.94 and gets 0
// to 3.
void ellipse_spans(SpanSet& set, double l, double t, double r, double b) {
  // The ellipse through pixel centres inside [l, r) x [t, b).
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double a = (r - l) / 2.0, e = (b - t) / 2.0;
  // An empty or inverted box adds no spans; Ellipse() counts on this when the pen is too wide to
  // leave an interior.
  if (a <= 0 || e <= 0) return;
  for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
    double fy = (y + 0.5 - cy) / e;
    double h = 1.0 - fy * fy;
    if (h < 0) continue;
    double w = a * std::sqrt(h);
    int x0 = static_cast<int>(std::ceil(cx - w - 0.5));
    int x1 = static_cast<int>(std::ceil(cx + w - 0.5));
    set.add(y, x0, x1);
  }
}

RECT normalized(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l, t, r, b};
}

// Draws a path of points (surface coordinates) with the pen.
void stroke(const Drawing& d, const std::vector<POINT>& points, bool closed) {
  // One PenStroke for the whole path lets a dash pattern run on around corners.
  PenStroke pen(d);
  for (size_t i = 0; i + 1 < points.size(); ++i) pen.line(points[i], points[i + 1]);
  // A path of two points is not drawn back over itself, which would undo most of it under an XOR
  // pen.
  if (closed && points.size() > 2) pen.line(points.back(), points.front());
  pen.finish();
}

// The area is cut to the clip first, so each remaining rectangle can serve as its own clip.
void fill_region_with(const Drawing& d, const Region& area, const Paint& paint, uint8_t rop) {
  Region r = area;
  r.intersect(d.clip);
  for (const RECT& rect : r.rects()) fill_rect(*d.surface, Region(rect), rect, paint, rop);
}

// Shared by Polygon and PolyPolygon. The outlines are gathered before anything is painted, so a
// count below 2 fails with the surface unchanged. `at` walks through the points, which lie end to
// end for all polygons. Interiors are painted first and the outlines over them.
bool polygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  Drawing d;
  if (!begin_drawing(dc, d)) return false;
  SpanSet fill;
  size_t at = 0;
  std::vector<std::vector<POINT>> outlines;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    if (n < 2) return false;
    std::vector<std::pair<double, double>> pts;
    std::vector<POINT> outline;
    for (int i = 0; i < n; ++i) {
      POINT p = d.to_surface(points[at + static_cast<size_t>(i)]);
      // The fill works with pixel centres, hence the 0.5; the outline keeps whole pixels.
      pts.push_back({p.x + 0.5, p.y + 0.5});
      outline.push_back(p);
    }
    at += static_cast<size_t>(n);
    PenStroke::add_polygon(fill, pts, d.dc->state.poly_fill);
    outlines.push_back(std::move(outline));
  }
  fill.fill(*d.surface, d.clip, brush_paint(d), pen_rop(d));
  for (const auto& o : outlines) stroke(d, o, true);
  return true;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Returns the colour as stored, which on 1- and 8-bit surfaces is the nearest table entry and may
// differ from the one asked for. A point outside the clip returns CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Drawing d;
  if (!begin_drawing(dc, d)) return CLR_INVALID;
  int px = d.sx(x), py = d.sy(y);
  if (!d.clip.contains(px, py)) return CLR_INVALID;
  uint32_t pixel = d.surface->pixel_for(resolve_colour(*d.dc, colour));
  d.surface->put_pixel(px, py, pixel);
  d.surface->touch();
  return d.surface->colour_of(pixel);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour) { return SetPixel(dc, x, y, colour) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  Drawing d;
  if (!begin_reading(dc, d)) return CLR_INVALID;
  int px = d.sx(x), py = d.sy(y);
  // This test also keeps the coordinates in range, which get_pixel does not check.
  if (!d.clip.contains(px, py)) return CLR_INVALID;
  return d.surface->colour_of(d.surface->get_pixel(px, py));
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) { return exchange_point(dc, &DcState::pos, POINT{x, y}, old); }

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point) { return read_point(dc, &DcState::pos, point); }

BOOL LineTo(HDC dc, int x, int y) {
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  // The old position must be read before the next line replaces it. The position is stored
  // unconverted and converted at each use.
  POINT from = d.to_surface(d.dc->state.pos);
  d.dc->state.pos = POINT{x, y};
  stroke(d, {from, d.to_surface(POINT{x, y})}, false);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  std::vector<POINT> path;
  for (int i = 0; i < count; ++i) path.push_back(d.to_surface(points[i]));
  // The last point is drawn too.
  PenStroke pen(d);
  for (size_t i = 0; i + 1 < path.size(); ++i) pen.line(path[i], path[i + 1]);
  // line() leaves out its end, so a thin pen needs this extra pixel; a wide pen has covered the
  // point with its round cap.
  if (!pen.is_wide) pen.plot(path.back().x, path.back().y);
  pen.finish();
  return TRUE;
}

// The path starts at the current position, so one point is enough, and the last point becomes the
// new position. Polyline leaves the position alone.
BOOL PolylineTo(HDC dc, const POINT* points, int count) {
  if (points == nullptr || count < 1) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  std::vector<POINT> path{d.to_surface(d.dc->state.pos)};
  for (int i = 0; i < count; ++i) path.push_back(d.to_surface(points[i]));
  d.dc->state.pos = points[count - 1];
  stroke(d, path, false);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  RECT r = d.to_surface(normalized(left, top, right, bottom));
  if (rect_empty(r)) return TRUE;
  const Pen& pen = *d.dc->state.pen;
  bool null_pen = (pen.log.lopnStyle & PS_STYLE_MASK) == PS_NULL;
  // For a rectangle of 0, 0, 10, 10 the outline runs over pixels 0 to 9 and the brush fills 1 to
  // 8. With a null pen the brush fills 0 to 8, so the last row and column stay bare.
  RECT inside = null_pen ? RECT{r.left, r.top, r.right - 1, r.bottom - 1}
                         : RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (!rect_empty(inside)) {
    const Paint fill = brush_paint(d);
    if (!fill.null) fill_rect(*d.surface, d.clip, inside, fill, pen_rop(d));
  }
  // The outline comes after the brush, because a wide pen reaches over the inside.
  if (!null_pen) {
    stroke(d, {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.right - 1, r.bottom - 1},
               POINT{r.left, r.bottom - 1}},
           true);
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  RECT r = d.to_surface(normalized(left, top, right, bottom));
  const Pen& pen = *d.dc->state.pen;
  bool null_pen = (pen.log.lopnStyle & PS_STYLE_MASK) == PS_NULL;
  int w = null_pen ? 0 : std::max<int>(1, pen.log.lopnWidth.x);
  double l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (null_pen) {
    rr = r.right - 1;
    b = r.bottom - 1;
  }
  // The brush gets the ellipse shrunk by the pen width and the pen gets the ring left over. In a
  // box from 0 to 9, a pen of 3 leaves 3 to 6 for the brush; a pen of 5 leaves nothing, and the
  // pen fills the whole ellipse.
  SpanSet outer, inner;
  ellipse_spans(outer, l, t, rr, b);
  ellipse_spans(inner, l + w, t + w, rr - w, b - w);
  inner.fill(*d.surface, d.clip, brush_paint(d), pen_rop(d));
  if (!null_pen) {
    // Without this the pen would paint over the brush's pixels, and a mixing raster operation
    // would combine the two.
    outer.subtract(inner);
    outer.fill(*d.surface, d.clip, pen_paint(d), pen_rop(d));
  }
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  INT n = count;
  return polygon(dc, points, &n, 1) ? TRUE : FALSE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  if (points == nullptr || counts == nullptr || polygons < 1) return FALSE;
  return polygon(dc, points, counts, polygons) ? TRUE : FALSE;
}

// Uses the brush passed in, not the DC's own, and copies it (0xF0 is PATCOPY) whatever raster
// operation the DC has set.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  auto b = brush_of(brush);
  if (!b) return 0;
  Drawing d;
  if (!begin_drawing(dc, d)) return 0;
  Paint p = realize_brush(*d.dc, *b, *d.surface, d.device_origin());
  fill_rect(*d.surface, d.clip, d.to_surface(*rect), p, 0xF0);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  auto b = brush_of(brush);
  if (!b) return 0;
  Drawing d;
  if (!begin_drawing(dc, d)) return 0;
  RECT r = d.to_surface(*rect);
  // An empty rectangle is a success with nothing drawn.
  if (rect_empty(r)) return 1;
  // The one-pixel frame is the rectangle minus its inside, so the corners are painted once.
  Region frame(r);
  frame.subtract(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  fill_region_with(d, frame, realize_brush(*d.dc, *b, *d.surface, d.device_origin()), 0xF0);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  // Operation 0x55 inverts the destination and uses no pattern, hence the empty Paint. A second
  // call restores the pixels.
  fill_rect(*d.surface, d.clip, d.to_surface(*rect), Paint{}, 0x55);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  RECT r = d.to_surface(*rect);
  if (rect_empty(r)) return TRUE;
  Region frame(r);
  frame.subtract(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  // Every other pixel inverted: drawn again, the frame is gone.
  Paint dots;
  dots.null = false;
  dots.solid = false;
  dots.transparent = true;
  // A pixel with all bits set for the surface's depth, so that the XOR flips every bit.
  uint32_t all = d.surface->bpp() == 24 ? 0xFFFFFFu : (d.surface->bpp() == 8 ? 0xFFu : 1u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) dots.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = all;
    // The masks 0xAA and 0x55 are shifted by one pixel, which makes a checkerboard of alternate
    // rows.
    dots.drawn[static_cast<size_t>(y)] = (y % 2 == 0) ? 0xAA : 0x55;
  }
  fill_region_with(d, frame, dots, 0x5A);
  return TRUE;
}

// Draws up to two nested one-pixel rings, outer first, working on a copy of the rectangle that
// shrinks after each ring. With both rings on all four sides, 0, 0, 20, 10 ends as 2, 2, 18, 8.
// The caller's rectangle changes just with BF_ADJUST.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (rect == nullptr) return FALSE;
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  RECT r = *rect;
  auto line_colours = [&](UINT outer_bits, UINT inner_bits, bool outer) -> std::pair<int, int> {
    // (top-left colour, bottom-right colour) as system colour indexes; -1 none.
    if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT) return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    UINT bits = outer ? outer_bits : inner_bits;
    if (outer) {
      // Raised edges are light at the top left and dark at the bottom right. BF_SOFT exchanges the
      // two light colours between the outer and inner raised rings.
      if (bits & BDR_RAISEDOUTER) return {(flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
      if (bits & BDR_SUNKENOUTER) return {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    } else {
      if (bits & BDR_RAISEDINNER) return {(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
      if (bits & BDR_SUNKENINNER) return {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    }
    return {-1, -1};
  };
  UINT outer_bits = edge & BDR_OUTER, inner_bits = edge & BDR_INNER;
  for (int pass = 0; pass < 2; ++pass) {
    auto [tl, br] = line_colours(outer_bits, inner_bits, pass == 0);
    // A ring without colours does not shrink the rectangle either, so an inner ring alone sits on
    // the outermost pixels.
    if (tl < 0) continue;
    RECT s = d.to_surface(r);
    if (rect_empty(s)) break;
    Paint light = solid_paint(*d.surface, GetSysColor(tl));
    Paint dark = solid_paint(*d.surface, GetSysColor(br));
    if (flags & BF_TOP) fill_rect(*d.surface, d.clip, RECT{s.left, s.top, s.right, s.top + 1}, light, 0xF0);
    if (flags & BF_LEFT) fill_rect(*d.surface, d.clip, RECT{s.left, s.top, s.left + 1, s.bottom}, light, 0xF0);
    // Bottom and right are painted after top and left, so they own the top-right and bottom-left
    // corners.
    if (flags & BF_BOTTOM) fill_rect(*d.surface, d.clip, RECT{s.left, s.bottom - 1, s.right, s.bottom}, dark, 0xF0);
    if (flags & BF_RIGHT) fill_rect(*d.surface, d.clip, RECT{s.right - 1, s.top, s.right, s.bottom}, dark, 0xF0);
    // Sides that were not asked for stay put, so the next ring and the middle reach right up to
    // them.
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
  }
  if (flags & BF_MIDDLE) {
    fill_rect(*d.surface, d.clip, d.to_surface(r), solid_paint(*d.surface, GetSysColor(COLOR_BTNFACE)), 0xF0);
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

}  // extern "C"
