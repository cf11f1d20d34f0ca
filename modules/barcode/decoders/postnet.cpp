// The POSTNET search: along a scan line, a row of thin bars after white;
// each bar's height traced across lines, the first (frame) bar fixing what
// tall and short mean; the next bar found from one of the bar's lines near
// the side the bars stand on, so that a tilted row is followed.

#include "decoders/postnet.h"

#include <algorithm>

#include "search/search.h"

namespace bar {
namespace {

constexpr int kTraceLimit = 128;  // lines each way: a frame bar must show 85
constexpr int kFirstBarMax = 85;
constexpr int kHopLines = 8;

// Settings of a height class (by the frame bar's height E).
struct HeightClass {
  int window;     // the bar must lie this close to its traced edge
  int tolerance;  // lost lines tolerated while tracing
  int gap;        // widest white between two bars
  int end;        // a bar ends within this many pixels of its edge
};

HeightClass height_class(int e, bool columns) {
  const int k = e <= 30 ? 0 : e <= 42 ? 1 : 2;
  static constexpr HeightClass kRows[] = {{10, 5, 6, 10}, {12, 7, 9, 10}, {16, 8, 12, 10}};
  static constexpr HeightClass kColumns[] = {{10, 5, 10, 10}, {12, 7, 12, 14}, {16, 8, 16, 12}};
  return columns ? kColumns[k] : kRows[k];
}

// One bar: its edge on the scan line and on every traced line.
struct Bar {
  int u = 0, v = 0;
  int up = 0, down = 0;
  int upEdges[kTraceLimit], downEdges[kTraceLimit];
  int height() const { return up + down + 1; }
  int edge_on(int line) const {
    if (line == v) return u;
    return line < v ? upEdges[v - line - 1] : downEdges[line - v - 1];
  }
};

void trace(const ScanContext& c, Bar& b, int tolerance) {
  b.up = BarFollowEdge(c.page, c.axis, b.u, b.v, -1, kTraceLimit, tolerance, b.upEdges);
  b.down = BarFollowEdge(c.page, c.axis, b.u, b.v, 1, kTraceLimit, tolerance, b.downEdges);
}

bool black(const ScanContext& c, int u, int v) { return c.axis.black(c.page, u, v); }

// On line `line`, the bar near `edge`, its end and the white after it: the
// next bar's edge, or -1.
int next_edge_on(const ScanContext& c, int edge, int line, const HeightClass& k) {
  int s = edge;
  while (s < edge + k.window && !black(c, s, line)) ++s;
  if (s >= edge + k.window) return -1;
  int end = s;
  while (end <= s + k.end && black(c, end, line)) ++end;
  if (end > s + k.end) return -1;
  int g = end;
  while (g <= end + k.gap && !black(c, g, line)) ++g;
  return g <= end + k.gap && g < c.uEnd ? g : -1;
}

// The next bar from one of the current bar's lines on the side the bars
// stand on (`side` +1: the far side across the scan, -1 the near side).
bool next_bar(const ScanContext& c, const Bar& from, int side, const HeightClass& k, Bar& to) {
  const int first = side > 0 ? from.v + from.down : from.v - from.up;
  for (int i = 1; i <= kHopLines; ++i) {
    const int line = first - side * i;
    if (line < from.v - from.up || line > from.v + from.down) break;
    const int g = next_edge_on(c, from.edge_on(line), line, k);
    if (g < 0) continue;
    to.u = g;
    to.v = line;
    return true;
  }
  return false;
}

struct Direction {
  int side;       // where the bars stand, across the scan
  bool reversed;  // the first bar met is the code's last
  uint16_t orientation;
};

// The bar row from the frame bar at (u, v): its heights, or 0 bars.
int read_bars(const ScanContext& c, int u, int v, const Direction& d, int16_t* heights) {
  Bar bars[2];
  Bar* cur = &bars[0];
  Bar* next = &bars[1];
  cur->u = u, cur->v = v;
  trace(c, *cur, 6);
  const int e = cur->height();
  if (e >= kFirstBarMax || e / 5 < 4) return 0;
  const HeightClass k = height_class(e, c.axis.columns);
  const int floor = e / 5, threshold = (e + e / 5) / 2;
  const int limit = c.axis.columns ? e + (e + 8) / 4 : e + e / 4;
  heights[0] = static_cast<int16_t>(e);
  int n = 1;
  while (n < kPostnetMaxBars && next_bar(c, *cur, d.side, k, *next)) {
    trace(c, *next, k.tolerance);
    const int h = next->height();
    if (h >= limit || h < floor) break;
    heights[n++] = static_cast<int16_t>(h);
    if (n > 1 && (n - 1) % 5 == 0 && BarPostnetDigit(heights + n - 5, threshold, d.reversed) < 0) return 0;
    std::swap(cur, next);
  }
  return n == 32 || n == 37 || n == 52 || n == kPostnetMaxBars ? n : 0;
}

// 16 pixels along the scan from u.
bool any_black(const ScanContext& c, int u, int v) {
  if (!c.axis.columns) return c.page.word16(u, v) != 0;
  for (int i = 0; i < 16; ++i) {
    if (black(c, u + i, v)) return true;
  }
  return false;
}

// Rows: the word's 16 pixels black on more than 4 of the 10 lines around
// the scan line; columns: at least 20 black of the 128 pixels of 8 lines.
bool present(const ScanContext& c, int u, int v) {
  int n = 0;
  if (!c.axis.columns) {
    for (int line = v - 5; line <= v + 4; ++line) n += c.page.word16(u, line) != 0;
    return n > 4;
  }
  for (int line = v - 4; line < v + 4; ++line) {
    for (int i = 0; i < 16; ++i) n += black(c, u + i, line);
  }
  return n >= 20;
}

int read_line(ScanContext& c, int v, const Direction& d) {
  const int least = c.axis.columns ? 100 : 160;  // room left after a candidate
  int white = 0;
  int16_t heights[kPostnetMaxBars];
  for (int u = c.uBegin; u + least <= c.uEnd; u += 16) {
    if (!any_black(c, u, v)) {
      ++white;
      continue;
    }
    const bool candidate = white >= 2;
    white = 0;
    if (!candidate || !present(c, u, v)) continue;
    int x = u;
    while (!black(c, x, v)) ++x;
    const int bars = read_bars(c, x, v, d, heights);
    if (bars == 0) continue;
    const int digits = BarPostnetDigits(heights, bars, d.reversed, c.text);
    if (digits == 0) continue;
    c.textLength = digits - 1;
    c.position = x;
    c.line = v;
    c.orientation = d.orientation;
    c.symbology = kPostnet;
    return 0;
  }
  return 1;
}

// The scan lines of one axis, each read in the directions the flags allow.
int search_axis(ScanContext& c, const Direction* dirs, int count) {
  LineOrder order = BarLineOrder(c);
  int line = 0;
  while (order.next(line)) {
    if (c.lineLimit != 0 && c.linesTried >= c.lineLimit) return 1;
    ++c.linesTried;
    for (int i = 0; i < count; ++i) {
      if ((c.flags & dirs[i].orientation) && read_line(c, line, dirs[i]) == 0) return 0;
    }
  }
  return 1;
}

}  // namespace

int BarPostnetSearch(ScanContext& c) {
  // Rows: upright codes stand on the bottom (+1), turned ones hang from the
  // top; a code turned a quarter clockwise stands on the left.
  static constexpr Direction kRows[] = {{1, false, kLeftToRight}, {-1, true, kRightToLeft}};
  static constexpr Direction kColumns[] = {{-1, false, kTopToBottom}, {1, true, kBottomToTop}};
  if (c.flags & kHorizontal) {
    c.axis = Axis{false};
    c.uBegin = 0, c.uEnd = c.page.width, c.vBegin = 0, c.vEnd = c.page.height;
    if (search_axis(c, kRows, 2) == 0) return 0;
  }
  if (c.flags & kVertical) {
    c.axis = Axis{true};
    c.uBegin = 0, c.uEnd = c.page.height, c.vBegin = 0, c.vEnd = c.page.width;
    if (search_axis(c, kColumns, 2) == 0) return 0;
  }
  return 1;
}

}  // namespace bar
