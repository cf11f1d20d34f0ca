// One scan line read into bar and space widths, by the reading method in
// force: 0 the plain line along the traced slope, 1 a vote of neighbouring
// lines on the same slope, 2 to 4 a vote of every line the edge trace
// crossed, each shifted by its own edge.

#include <algorithm>
#include <cstring>

#include "engine/tables.h"
#include "search/search.h"

namespace bar {
namespace {

constexpr int kTraceLimit = 65;
constexpr int kLongTraceLimit = 98;
constexpr int kMaxTraced = 2 * kLongTraceLimit + 1;
constexpr int kMaxTrailing = 4096;

// Where a reading samples the page.
struct Sampler {
  const ScanContext* ctx = nullptr;
  int method = 0;
  int votes = 1, need = 1;   // method 1: sampled lines and black ones needed
  int voteFrom = 0;          // first sampled line relative to the path
  bool columnBytes = false;  // method 1 down a column: three whole bytes
  // Methods 2 to 4: the traced lines and their edges.
  int traced = 0;
  int edges[kMaxTraced];
  int lines[kMaxTraced];
  int shareNum = 1, shareDen = 2;

  // The plain reading's pixel is read in place; the votes are called.
  [[gnu::always_inline]] bool black(int u, int v) const {
    if (method == 0) return ctx->axis.black(ctx->page, u, v);
    return voted(u, v);
  }

  [[gnu::noinline]] bool voted(int u, int v) const {
    const ScanContext& c = *ctx;
    if (method == 1) {
      if (columnBytes) {
        // Down a column: the black pixels of three bytes across the scan.
        const ByteTables& t = byte_tables();
        const int bx = v >> 3;
        const int n =
            t.bitCount[c.page.byte(bx - 1, u)] + t.bitCount[c.page.byte(bx, u)] + t.bitCount[c.page.byte(bx + 1, u)];
        return n >= need;
      }
      int n = 0;
      for (int k = 0; k < votes; ++k) n += c.axis.black(c.page, u, v + voteFrom + k);
      return n >= need;
    }
    int n = 0;
    const int e0 = edges[0];
    for (int i = 0; i < traced; ++i) n += c.axis.black(c.page, u + edges[i] - e0, lines[i]);
    return n * shareDen >= traced * shareNum;
  }
};

void set_vote(Sampler& s, int steepness, uint16_t flags, bool columns) {
  const int variant = (flags & kThinVariant) ? 1 : (flags & kThickVariant) ? 2 : 0;
  if (!columns) {
    if (steepness == 2) {
      static constexpr int kNeed[] = {2, 3, 1};
      s.votes = 3, s.need = kNeed[variant];
    } else {
      static constexpr int kNeed[] = {5, 7, 1};
      s.votes = 8, s.need = kNeed[variant];
    }
    s.voteFrom = 0;
  } else if (steepness == 2) {
    static constexpr int kNeed[] = {5, 8, 2};
    s.votes = 9, s.need = kNeed[variant], s.voteFrom = -4;
  } else {
    static constexpr int kNeed[] = {12, 21, 6};
    s.votes = 24, s.need = kNeed[variant], s.columnBytes = true;
  }
}

void set_share(Sampler& s, int method) {
  static constexpr int kNum[] = {1, 1, 5};
  s.shareNum = kNum[method - 2];
  s.shareDen = method == 2 ? 2 : 6;
}

// The elements of one candidate: 0 decoded, 1 not, and where the walk of
// the line goes on.
struct Outcome {
  int result = 1;
  int resume = 0;
};

struct Path {
  const char* pattern;
  int length;
  int direction;
};

void append(int16_t* e, int& n, int width) { e[n++] = static_cast<int16_t>(std::min(width, 32000)); }

// Decodes the identified symbology; when that fails, the symbologies whose
// start tests come later in the order get their turn on the same reading
// (start patterns of one symbology can pass another's start test, and a
// reading that decodes with its checks needs no further readings).
int decode_any(ScanContext& c, int16_t* e, int n, int start) {
  const uint16_t candidates = c.candidates;
  int16_t work[kMaxElements + 32];
  int result = 1;
  for (;;) {
    // The decoder turns a backward reading round in place: it gets a copy.
    std::copy(e, e + n + 1, work);
    result = BarDecode(c, work, n, start);
    if (result == 0) break;
    c.candidates &= static_cast<uint16_t>(~c.symbology);
    if (c.candidates == 0 || BarIdentify(c, e, n, start) < 0) break;
  }
  c.candidates = candidates;
  return result;
}

Outcome read_candidate(ScanContext& c, Sampler& s, const Path& path, int u0, int v0, int leadWhite, int16_t* e) {
  Outcome out;
  int n = 2;
  e[0] = static_cast<int16_t>(std::min(u0, 32000));
  e[1] = kMarker;
  bool black = true, identified = false;
  int steps = 0, diag = 0, pi = 0, vv = v0, u = u0, lastBarEnd = u0, start = 2;
  int trailing = 0;
  for (;; ++u) {
    const bool lineEnd = u >= c.uEnd || n >= kMaxElements - 4;
    if (lineEnd) {
      if (black) {
        append(e, n, steps + (diag + 1) / 3);
        lastBarEnd = u;
      }
      trailing = black ? 0 : steps + (diag + 1) / 3;
      break;
    }
    const bool across = path.pattern[pi] == '2';
    pi = pi + 1 == path.length ? 0 : pi + 1;
    if (across) vv += path.direction;
    const bool b = s.black(u, vv);
    if (b == black) {
      ++steps;
      diag += across;
      if (!black && steps >= c.quiet) {
        // The symbol has ended; the white after it is measured whole.
        while (u + 1 < c.uEnd && steps < kMaxTrailing && !s.black(u + 1, vv)) ++u, ++steps;
        trailing = steps;
        break;
      }
      continue;
    }
    append(e, n, steps + (diag + 1) / 3);
    if (black) lastBarEnd = u;
    black = b;
    steps = 1;
    diag = across;
    if (!identified && n - 2 == c.identifyCount) {
      std::fill(e + n, e + n + 25, kStopValue);
      start = BarIdentify(c, e, n, 2);
      if (start < 0) {
        out.resume = u;
        return out;
      }
      identified = true;
      c.identifiedPos = u0;
    }
  }
  out.resume = u;
  if (!identified) return out;
  append(e, n, trailing);
  c.leadWhite = leadWhite;
  c.position = u0;
  c.extentAlong = lastBarEnd - u0;
  out.result = decode_any(c, e, n, start);
  return out;
}

bool prepare_sampler(ScanContext& c, Sampler& s, int u0, int v, Path& path, int& v0) {
  s.method = c.method;
  v0 = v;
  const bool traced = c.method >= 2;
  if (c.slopeOverride >= 0 && !traced) {
    path = {BarSlopePattern(c.slopeOverride), 0, c.lastDirection};
  } else {
    const SlopeTrace t = BarTraceSlope(c, u0, v, traced ? kLongTraceLimit : kTraceLimit, traced ? s.edges : nullptr,
                                       traced ? s.lines : nullptr, traced ? &s.traced : nullptr);
    if (!t.ok) return false;
    c.lastSlope = t.slope;
    c.lastDirection = t.direction;
    c.extentAcross = t.up + t.down;
    path = {BarSlopePattern(t.slope), 0, t.direction};
    if (!traced) v0 = v + t.shift;
  }
  path.length = static_cast<int>(std::strlen(path.pattern));
  if (traced) {
    path = {"1", 1, 0};
    set_share(s, c.method);
  } else if (c.method == 1) {
    set_vote(s, BarSlopeClass(c.slopeOverride >= 0 ? c.slopeOverride : c.lastSlope), c.flags, c.axis.columns);
  }
  return true;
}

// The white before a candidate, measured on the path its reading follows:
// the run counted before the trace lies on the scan line, and where a
// skewed symbol's path leaves that line the white there can be the space
// beside the symbol's top or bottom edge rather than its quiet zone (a
// reading that starts inside the symbol and gives part of its text). A few
// black pixels (specks) are tolerated.
bool white_before(const Sampler& s, const Path& path, int u0, int v0, int need) {
  int vv = v0, pi = path.length - 1, black = 0;
  for (int k = 1; k <= need; ++k) {
    if (path.pattern[pi] == '2') vv -= path.direction;
    pi = pi == 0 ? path.length - 1 : pi - 1;
    black += s.black(u0 - k, vv);
    if (black * 8 > need) return false;
  }
  return true;
}

}  // namespace

int BarReadLine(ScanContext& c, int v) {
  const bool confirm = c.confirming || (c.flags & kStatistics) != 0;
  c.lineQuietUnit = confirm ? 1 : c.quietUnit;
  const int needWhite = 16 * c.lineQuietUnit;
  int u = c.uBegin;
  if (c.candidatePos >= 64) u = std::max(c.uBegin, (c.candidatePos / 16 - 2) * 16);
  if (confirm) {
    bool any = false;
    for (int k = 0; k < 6 && !any; ++k) any = c.axis.columns ? false : c.page.word16(u + 16 * k, v) != 0;
    if (c.axis.columns) {
      for (int k = 0; k < 96 && !any; ++k) any = c.axis.black(c.page, u + k, v);
    }
    if (!any) return 1;
  }
  int16_t elements[kMaxElements + 32];
  int white = 0;
  while (u < c.uEnd) {
    // The next black pixel, counting the white before it.
    if (!c.axis.columns) {
      const int b = c.page.next_black(u, c.uEnd, v);
      white += b - u;
      u = b;
      if (u >= c.uEnd) break;
      if (white < needWhite) {
        // Too little white before it: no candidate starts in this black.
        white = 0;
        u = c.page.next_white(u + 1, c.uEnd, v);
        continue;
      }
    } else {
      if (!c.axis.black(c.page, u, v)) {
        ++white;
        ++u;
        continue;
      }
      if (white < needWhite) {
        white = 0;
        ++u;
        continue;
      }
    }
    Sampler s;
    s.ctx = &c;
    Path path{};
    int v0 = v;
    if (!prepare_sampler(c, s, u, v, path, v0)) {
      if (confirm) return 1;
      white = 0;
      ++u;
      continue;
    }
    if (!white_before(s, path, u, v0, needWhite)) {
      if (confirm) return 1;
      white = 0;
      ++u;
      continue;
    }
    const Outcome out = read_candidate(c, s, path, u, v0, white, elements);
    if (out.result == 0) return 0;
    if (confirm) return 1;
    white = 0;
    u = std::max(out.resume, u + 1);
  }
  return 1;
}

}  // namespace bar
