// The scan-line search: which lines are read, in which order and how often,
// and the confirmation of a candidate whose start was recognised.

#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bar {
namespace {

uint16_t orientation_of(const ScanContext& c) {
  if (c.axis.columns) return c.reversed ? kBottomToTop : kTopToBottom;
  return c.reversed ? kRightToLeft : kLeftToRight;
}

// 2 of 5 without a check character has nothing that tells a symbol from a
// stretch of text strokes or a part of a skewed symbol that happens to form
// valid digits between a start and a stop: such a decode stands only when
// another scan line across the same bars (its bars are at least 25 lines
// tall) gives the same text.
bool needs_second_line(const ScanContext& c) {
  return (c.symbology == kInterleaved25 && !c.check) || c.symbology == kLinear25;
}

bool second_line_agrees(ScanContext& c, int line) {
  static constexpr int kOffsets[] = {4, -4, 8, -8, 12, -12};
  const ScanContext found = c;
  bool agrees = false;
  for (int offset : kOffsets) {
    const int v = line + offset;
    if (v < c.vBegin || v >= c.vEnd) continue;
    ScanContext again = found;
    // From well before the symbol: on a skewed symbol its start moves
    // from line to line.
    again.candidatePos = std::max(0, found.position - 8);
    if (BarReadLine(again, v) == 0 && again.symbology == found.symbology && again.textLength == found.textLength &&
        std::equal(found.text, found.text + found.textLength, again.text)) {
      agrees = true;
      break;
    }
  }
  c = found;
  return agrees;
}

// One reading of a line: 0 decoded.
int one_reading(ScanContext& c, int line) {
  ++c.linesTried;
  if (c.lineLimit != 0 && c.linesTried > c.lineLimit) {
    c.limitHit = true;
    return 1;
  }
  c.startSeen = false;
  c.reversed = false;
  if (BarReadLine(c, line) != 0) return 1;
  if (needs_second_line(c) && !(c.flags & kStatistics) && !second_line_agrees(c, line)) return 1;
  c.line = line;
  c.orientation = orientation_of(c);
  return 0;
}

void note_seen(ScanContext& c, int& counter) {
  if (!c.startSeen) return;
  if (c.candidatePos == 0) c.candidatePos = c.identifiedPos;
  SeenRecord& seen = engine().seen;
  if ((++counter > 3 && !seen.set) || (c.flags & kStatistics)) {
    seen.set = true;
    seen.symbology = c.symbology;
    seen.orientation = orientation_of(c);
    seen.column = static_cast<uint16_t>(c.axis.columns ? c.candidateLine : c.candidatePos);
    seen.line = static_cast<uint16_t>(c.axis.columns ? c.candidatePos : c.candidateLine);
  }
}

// Re-reads around the candidate line at the confirmation offsets, then with
// the further reading methods: 0 decoded.
int confirm(ScanContext& c, int& counter, int firstIndex) {
  c.confirming = true;
  for (int method = 0; method <= 4 && !c.limitHit; ++method) {
    int index = firstIndex;
    if (method > 0) {
      if (method == 2) {
        if (std::abs(c.candidateLine - c.lastMethod2Line) < 50) break;
        c.lastMethod2Line = c.candidateLine;
      }
      c.method = method;
      if (one_reading(c, c.candidateLine) == 0) return 0;
      note_seen(c, counter);
      index = 1;
    }
    int line = c.candidateLine;
    for (int used = 0; index < 32 && !c.limitHit; ++index, ++used) {
      const int offset = kConfirmOffsets[index];
      if (std::abs(offset) / 2 > c.spacing || (method > 1 && used >= 3)) break;
      line += offset;
      if (line < c.vBegin + 1 || line >= c.vEnd - 1) continue;
      // The second and third readings keep the last slope, steeper and flatter.
      c.slopeOverride = -1;
      if (used == 1) c.slopeOverride = std::min(c.lastSlope + 3, kSlopeEntries - 1);
      if (used == 2 && !c.axis.columns) c.slopeOverride = c.lastSlope - 3 < 0 ? 1 : c.lastSlope - 3;
      const int found = one_reading(c, line);
      c.slopeOverride = -1;
      if (found == 0) return 0;
      note_seen(c, counter);
    }
  }
  return 1;
}

// Reads one scan line, with its confirmation: 0 decoded.
int read_candidate_line(ScanContext& c, int line) {
  const bool i25Only = c.enabled == kInterleaved25;
  c.method = 0;
  c.confirming = false;
  c.candidatePos = 0;
  c.candidateLine = line;
  int counter = 0;
  const int found = one_reading(c, line);
  if (found == 0) return 0;
  if (!c.startSeen && !i25Only) return 1;
  note_seen(c, counter);
  const int result = confirm(c, counter, i25Only ? 1 : 0);
  c.method = 0;
  c.confirming = false;
  return result;
}

// Reads the line once for each group of symbologies not yet tried on it.
int read_line_all(ScanContext& c, int line) {
  uint16_t tried = 0;
  c.candidates = c.enabled;
  for (;;) {
    c.identified = 0;
    if (read_candidate_line(c, line) == 0) return 0;
    if (c.limitHit) break;
    tried |= c.identified != 0 ? c.identified : c.candidates;
    const uint16_t rest = c.enabled & ~tried;
    if (rest == 0 || rest == c.candidates || (c.flags & kStatistics)) break;
    c.candidates = rest;
  }
  c.candidates = c.enabled;
  c.candidatePos = 0;
  return 1;
}

}  // namespace

LineOrder BarLineOrder(const ScanContext& c) {
  const int given = c.axis.columns ? c.startColumn : c.startLine;
  const bool fromTop = (c.flags & kFromTop) != 0;
  int first = fromTop ? c.vBegin + 4 : (c.vBegin + c.vEnd) / 2;
  bool alternate = !fromTop;
  if (given != 0 && given < c.vEnd) {
    first = given;
    alternate = true;
  }
  return LineOrder(first, c.spacing, c.vBegin, c.vEnd, alternate);
}

int BarSearchLines(ScanContext& c) {
  LineOrder order = BarLineOrder(c);
  int line = 0;
  while (order.next(line)) {
    if (read_line_all(c, line) == 0) return 0;
    if (c.limitHit || (c.flags & kStatistics)) return 1;
  }
  return 1;
}

namespace {

// A stretch of the band's lines along the scan, [from, to).
struct Stretch {
  int from, to;
};

// The shortest stretch searched: a symbol's start and its quiet zone.
constexpr int kLeastStretch = 64;

// Further symbols of the band: the stretch each found symbol covers along the
// scan is taken out of the lines, and what is left on either side of it is
// searched again, so that every symbology's symbols beside one another are
// found by the same search that found the first, whatever its bars and
// spaces look like. At most 8 symbols are kept.
void store_further(ScanContext& band, const FoundSymbol& first, int firstAt) {
  EngineState& st = engine();
  std::array<Stretch, 2 * 8 + 2> left{};
  int count = 0;
  const auto take_out = [&](Stretch s, int at, int extent) {
    const int end = at + std::max(extent, 1);
    if (at - s.from >= kLeastStretch) left[count++] = {s.from, at};
    if (s.to - end >= kLeastStretch) left[count++] = {end, s.to};
  };
  take_out({band.uBegin, band.uEnd}, firstAt, first.extentAlong);
  while (count > 0 && st.storedCount < 8) {
    const Stretch s = left[--count];
    ScanContext window = band;
    window.uBegin = s.from;
    window.uEnd = s.to;
    window.linesTried = 0;
    if (BarSearchLines(window) != 0) continue;
    FoundSymbol found = found_symbol(window);
    measure_advance(window, found);
    st.stored[st.storedCount++] = found;
    take_out(s, window.position, window.extentAlong);
  }
}

}  // namespace

int BarSearchLinesMulti(ScanContext& c) {
  if (BarSearchLines(c) != 0) return 1;
  EngineState& st = engine();
  FoundSymbol first = found_symbol(c);
  measure_advance(c, first);
  st.stored[0] = first;
  st.storedCount = 1;
  // The band of the first symbol's bars.
  const int tolerance = c.trace >= 8 ? 4 : c.trace >= 4 ? 2 : 1;
  int down = BarFollowEdge(c.page, c.axis, c.position, c.line, 1, 600, tolerance);
  int up = BarFollowEdge(c.page, c.axis, c.position, c.line, -1, 600, tolerance);
  if (c.symbology == kInterleaved25) {
    if (down == 0) down = BarFollowEdge(c.page, c.axis, c.position, c.line, 1, 600, 4);
    if (up == 0) up = BarFollowEdge(c.page, c.axis, c.position, c.line, -1, 600, 4);
  }
  ScanContext band = c;
  band.vBegin = std::max(c.vBegin, c.line - 2 * up);
  band.vEnd = std::min(c.vEnd, c.line + 2 * down + 1);
  band.spacing = (band.vEnd - band.vBegin) / 10;
  if (band.spacing == 0) band.spacing = 3;
  band.flags &= ~kFromTop;
  band.startLine = band.startColumn = 0;
  band.lineLimit = 0;
  store_further(band, first, c.position);
  // Reading order along the line, backwards for a backward read; the first
  // symbol is handed out first.
  const bool backwards = c.orientation == kRightToLeft || c.orientation == kBottomToTop;
  std::sort(st.stored.begin() + 1, st.stored.begin() + st.storedCount, [&](const FoundSymbol& a, const FoundSymbol& b) {
    const int pa = c.axis.columns ? a.line : a.column, pb = c.axis.columns ? b.line : b.column;
    return backwards ? pa > pb : pa < pb;
  });
  return 0;
}

int BarSearch(ScanContext& c) {
  const uint16_t flags = c.flags;
  if (flags & kHorizontal) {
    c.flags = flags & ~kVertical;
    c.axis = Axis{false};
    c.uBegin = 0, c.uEnd = c.page.width, c.vBegin = 0, c.vEnd = c.page.height;
    if (((flags & kSeveralPerLine) ? BarSearchLinesMulti(c) : BarSearchLines(c)) == 0) return 0;
    if (c.limitHit) {
      c.flags = flags;
      return 1;
    }
  }
  if (flags & kVertical) {
    c.flags = flags & ~kHorizontal;
    c.axis = Axis{true};
    c.uBegin = 0, c.uEnd = c.page.height, c.vBegin = 0, c.vEnd = c.page.width;
    if (((flags & kSeveralPerLine) ? BarSearchLinesMulti(c) : BarSearchLines(c)) == 0) return 0;
  }
  c.flags = flags;
  return 1;
}

}  // namespace bar
