// Slope traces and edge followers: how a bar's left edge moves from one
// scan line to the next, and the slope table that turns that movement into
// a stepping pattern along the scan line.

#include <climits>
#include <cstdlib>

#include "search/search.h"

namespace bar {
namespace {

// One row of the table that turns a traced slope into a stepping pattern. BarTraceSlope yields the
// row index, and BarSlopePattern and BarSlopeClass read the two fields back.
struct SlopeEntry {
  const char* pattern;  // '1' one pixel along, '2' one along and one across
  int steepness;
};

// Indexed by slope in 65ths of a pixel across per pixel along, so row 65 is 45 degrees. The share
// of '2' steps approximates index / 65: row 20 has three in ten, 0.3 against 20/65 = 0.31.
// Steepness changes at rows 21 and 41 independently of the pattern: "122" is class 1 at row 40 and
// class 2 at row 41.
constexpr SlopeEntry kSlopeTable[] = {
    {"1111111111", 0},                      // 0
    {"1111111111", 0},                      // 1
    {"1111111111", 0},                      // 2
    {"1111111111112", 0},                   // 3
    {"1111111111112", 0},                   // 4
    {"1111111111112", 0},                   // 5
    {"111111112", 0},                       // 6
    {"111111112", 0},                       // 7
    {"111111112", 0},                       // 8
    {"111112", 0},                          // 9
    {"111112", 0},                          // 10
    {"111112", 0},                          // 11
    {"11112", 0},                           // 12
    {"11112", 0},                           // 13
    {"11112", 0},                           // 14
    {"1112", 0},                            // 15
    {"1112", 0},                            // 16
    {"1112", 0},                            // 17
    {"1121121121", 0},                      // 18
    {"1121121121", 0},                      // 19
    {"1121121121", 0},                      // 20
    {"11211211211211212121", 1},            // 21
    {"11211211211211212121", 1},            // 22
    {"11211211211211212121", 1},            // 23
    {"11212", 1},                           // 24
    {"11212", 1},                           // 25
    {"11212", 1},                           // 26
    {"121212121212121", 1},                 // 27
    {"121212121212121", 1},                 // 28
    {"121212121212121", 1},                 // 29
    {"121212", 1},                          // 30
    {"121212", 1},                          // 31
    {"121212", 1},                          // 32
    {"221212121221", 1},                    // 33
    {"221212121221", 1},                    // 34
    {"221212121221", 1},                    // 35
    {"122122122112212212211221221222", 1},  // 36
    {"122122122112212212211221221222", 1},  // 37
    {"122122122112212212211221221222", 1},  // 38
    {"122", 1},                             // 39
    {"122", 1},                             // 40
    {"122", 2},                             // 41
    {"222122212212221", 2},                 // 42
    {"222122212212221", 2},                 // 43
    {"222122212212221", 2},                 // 44
    {"1222", 2},                            // 45
    {"1222", 2},                            // 46
    {"1222", 2},                            // 47
    {"122222", 2},                          // 48
    {"122222", 2},                          // 49
    {"122222", 2},                          // 50
    {"222122212222222", 2},                 // 51
    {"222122212222222", 2},                 // 52
    {"222122212222222", 2},                 // 53
    {"222222212222222", 2},                 // 54
    {"222222212222222", 2},                 // 55
    {"222222212222222", 2},                 // 56
    {"222222", 2},                          // 57
    {"222222", 2},                          // 58
    {"222222", 2},                          // 59
    {"222222", 2},                          // 60
    {"222222", 2},                          // 61
    {"222222", 2},                          // 62
    {"222222", 2},                          // 63
    {"222222", 2},                          // 64
    {"222222", 2},                          // 65
};
static_assert(std::size(kSlopeTable) == kSlopeEntries);

// The edge (a black pixel after a white one along the scan) nearest `e` on
// scan line v, within the 6 pixels e-3 .. e+2; INT_MIN when lost.
int edge_near(const PageView& p, const Axis& a, int e, int v) {
  // Nearest first, the lower side winning a tie: with edges at both e-1 and e+1, e-1 is returned.
  static constexpr int kOrder[] = {0, -1, 1, -2, 2, -3};
  if (!a.columns) {
    // Along a row: the row is found once, not at each pixel.
    if (v < 0 || v >= p.height) return INT_MIN;
    const uint8_t* row = p.row(v);
    // The lowest bit of a byte is its leftmost pixel. Pixels outside the width count as white, so
    // a bar touching column 0 still has an edge there.
    const auto black = [&](int x) { return x >= 0 && x < p.width && ((row[x >> 3] >> (x & 7)) & 1) != 0; };
    for (int d : kOrder) {
      const int x = e + d;
      if (black(x) && !black(x - 1)) return x;
    }
    return INT_MIN;
  }
  for (int d : kOrder) {
    const int x = e + d;
    if (a.black(p, x, v) && !a.black(p, x - 1, v)) return x;
  }
  return INT_MIN;
}

}  // namespace

// Signs alternate and no offset occurs twice. The second sixteen start close in again, largely
// taking distances of the first with the opposite sign (6 and -6, -8 and 8).
const int8_t kConfirmOffsets[32] = {2,  -4, 6, -8,  10, -12, 14, -16, 20, -24, 28, -32, 36, -40, 44, -48,
                                    27, -6, 8, -10, 15, -20, 24, -28, 32, -36, 37, -38, 41, -44, 48, -52};
static_assert(std::size(kConfirmOffsets) == 32);

// The index is not checked: it must be 0 to 65, which a trace with ok set guarantees for its
// slope.
const char* BarSlopePattern(int index) { return kSlopeTable[index].pattern; }
int BarSlopeClass(int index) { return kSlopeTable[index].steepness; }

// Follows the edge from (u, v) up and then down, stopping each way at the first lost line, and
// derives the slope from the two end points. When edges is given, edgeLines must be too, and both
// need room for 2 * limit + 1 entries: the start, the lines upwards, then the lines downwards, so
// they are not in line order.
SlopeTrace BarTraceSlope(const ScanContext& c, int u, int v, int limit, int* edges, int* edgeLines, int* edgeCount) {
  SlopeTrace t;
  const PageView& p = c.page;
  const Axis& a = c.axis;
  int n = 0;
  auto record = [&](int e, int line) {
    if (edges != nullptr) {
      edges[n] = e;
      edgeLines[n] = line;
      ++n;
    }
  };
  record(u, v);
  int e = u;
  for (int i = 1; i <= limit; ++i) {
    const int next = edge_near(p, a, e, v - i);
    if (next == INT_MIN) break;
    e = next;
    t.up = i;
    record(e, v - i);
  }
  // Keep the upper end before e goes back to the start for the downward walk.
  const int top = e;
  e = u;
  for (int i = 1; i <= limit; ++i) {
    const int next = edge_near(p, a, e, v + i);
    if (next == INT_MIN) break;
    e = next;
    t.down = i;
    record(e, v + i);
  }
  if (edgeCount != nullptr) *edgeCount = n;
  const int drift = top - e;
  const int lines = t.up + t.down;
  // Too short a bar is refused. Drift counts a quarter, so 20 lines with a drift of 20 just pass
  // (20 + 5). This also keeps the division below from seeing zero lines, as drift is then zero
  // too.
  if (lines + std::abs(drift) / 4 < 25) return t;
  // 65 * drift / lines, rounded through tenths: a drift of 30 over 100 lines gives 195, then (195
  // + 5) / 10 = 20.
  t.slope = (std::abs(drift) * 650 / lines + 5) / 10;
  // Steeper than 45 degrees has no table row.
  if (t.slope > 65) return t;
  // -1 when the upper end lies at the lower coordinate or the edge is straight, 1 when it lies
  // further along.
  t.direction = drift <= 0 ? -1 : 1;
  // The start lies near an end of the bar. Both sides cannot be this short: an edge moves at most
  // 3 pixels a line, so passing the length test takes at least 15 lines.
  if (t.up < 5) {
    t.shift = 10;
  } else if (t.down > 0 && t.down < 5) {
    t.shift = -10;
  }
  t.ok = true;
  return t;
}

// Follows an edge one way, bridging up to tolerance lost lines in a row, and returns the distance
// of the last line where it was found, 0 if none. edges needs room for limit entries; a lost line
// repeats the last known position, and entries after the stop are not written.
int BarFollowEdge(const PageView& page, const Axis& axis, int u, int v, int direction, int limit, int tolerance,
                  int* edges) {
  int e = u, last = 0, lost = 0;
  for (int i = 1; i <= limit; ++i) {
    const int next = edge_near(page, axis, e, v + direction * i);
    if (edges != nullptr) edges[i - 1] = next == INT_MIN ? e : next;
    if (next == INT_MIN) {
      if (++lost > tolerance) break;
      continue;
    }
    // The search window stays centred on the last edge found and does not widen over a gap, so an
    // edge that drifts out of it meanwhile stays lost.
    e = next;
    last = i;
    lost = 0;
  }
  return last;
}

}  // namespace bar
