// The learn step.

#include "engine/learn.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/context.h"
#include "search/search.h"

namespace bar {
namespace {

// Finds a page's first barcode without knowing its bar widths, then re-reads it line by line so
// that the engine's class nodes can vote on narrow width and ratio. BarEngineLearn checks the
// input, sends POSTNET to its own path and the rest to bar_learn, and closes the engine at the
// end. bar_learn opens the engine twice: for the wanted symbologies, then in statistics mode for
// the one found. Votes, read points and the engine's width sums are module-wide, so they are
// cleared before the voting scan and two learns must not overlap.
constexpr std::array<BarLearnVote, kLearnVoteEntries> make_votes() {
  std::array<BarLearnVote, kLearnVoteEntries> t{};
  size_t n = 0;
  auto add = [&](uint16_t ratio, uint16_t variant, std::initializer_list<uint16_t> widths) {
    for (uint16_t w : widths) t[n++] = {ratio, variant, w, 0};
  };
  // Variant 0 gives 7 + 5 entries, the thin and thick variants 6 + 5 each: 12 + 22 = 34, the
  // array's size. The order matters too, since BarLearnWinner gives a tie to the earlier entry.
  for (uint16_t variant : {uint16_t(0), uint16_t(kThinVariant), uint16_t(kThickVariant)}) {
    if (variant == 0) {
      add(0, 0, {2, 3, 4, 5, 6, 7, 10});
    } else {
      add(0, variant, {2, 3, 4, 5, 6, 7});
    }
    add(kRatioTwo, variant, {3, 4, 5, 6, 7});
  }
  return t;
}
constexpr auto kVotes = make_votes();
static_assert(kVotes[7].ratio == kRatioTwo && kVotes[7].narrow == 3 && kVotes[12].variant == kThinVariant &&
              kVotes[33].variant == kThickVariant && kVotes[33].narrow == 7 && kVotes[6].narrow == 10);

constexpr int kMaxReadPoints = 300;
constexpr int kBandTrace = 600;

// Module-wide learn state.
struct LearnState {
  std::array<BarLearnVote, kLearnVoteEntries> votes = kVotes;
  int pointCount = 0;
  uint16_t points[kMaxReadPoints][2];  // column, line
};
LearnState g_learn;

// State of one learn run. `find` is overwritten by each find, and `open` lets close_engine be
// called at any point.
struct Session {
  BarLearnBlock& block;
  char* text;
  BarFindBlock find{};
  int offset = 0;  // pixels along the scan the last find's page starts in
  bool open = false;
};

// Narrow width 0 asks for every width class. A failed status is cut to its low 16 bits, so
// 0x20001001 is reported as 0x1001.
bool open_engine(Session& s, uint16_t symbologies, uint16_t ratioWord) {
  BarOpenBlock open{ratioWord, symbologies, 0, 0, 0};
  BarEngineOpen(open);
  if (open.status != kEngineOk) {
    s.block.learnStatus = static_cast<uint16_t>(open.status);
    return false;
  }
  s.open = true;
  return true;
}

void close_engine(Session& s) {
  if (!s.open) return;
  BarCloseBlock close{0, 0};
  BarEngineClose(close);
  s.open = false;
}

// A find (statistics reads: of one scan line `line`, the reading from
// `along` pixels in): false when the engine refused it (its status becomes
// the learn status).
bool find(Session& s, uint16_t flags, uint16_t spacing, int line = 0, int along = 0) {
  const BarLearnBlock& b = s.block;
  BarFindBlock& f = s.find;
  // A fresh block for each find wipes the results of the one before, which is why bar_learn and
  // postnet_learn keep copies of their first find.
  f = BarFindBlock{};
  f.page = b.page;
  f.bitsPerLine = b.bitsPerLine;
  f.width = b.width;
  f.height = b.height;
  f.flags = flags;
  f.spacing = spacing;
  f.length = b.length;
  f.trace = 2;
  f.dpiCode = BarDpiCode(200);
  const bool vertical = (flags & kHorizontal) == 0;
  s.offset = 0;
  if (line > 0) (vertical ? f.startColumn : f.startLine) = static_cast<uint16_t>(line);
  if (along > 0) {
    // The page from that byte (rows) or line (columns).
    if (!vertical) {
      // Rows can be cut only at whole bytes: `along` 45 gives 5 bytes, so the page starts 40
      // pixels in and the offset is 40. The clamp leaves at least 8 pixels, or the whole of a
      // narrower page.
      const int bytes = std::clamp(along / 8, 0, std::max(0, b.width / 8 - 1));
      f.page += bytes;
      f.width = static_cast<uint16_t>(b.width - bytes * 8);
      s.offset = bytes * 8;
    } else {
      const int lines = std::min<int>(along, b.height - 1);
      f.page += static_cast<size_t>(lines) * (b.bitsPerLine / 8);
      f.height = static_cast<uint16_t>(b.height - lines);
      s.offset = lines;
    }
  }
  BarEngineFindNext(f);
  if (f.status != kEngineOk) {
    s.block.learnStatus = static_cast<uint16_t>(f.status);
    return false;
  }
  return true;
}

struct Band {
  int first = 0, last = 0;
  int height() const { return last - first; }
};

// The found symbol's bars followed across the scan lines from its start.
Band band_of(const BarLearnBlock& b, const BarFindBlock& f) {
  const bool vertical = (f.orientation & kVertical) != 0;
  const PageView page{b.page, b.bitsPerLine / 8, b.width, b.height};
  const Axis axis{vertical};
  // u runs along the scan and v across it, so one calculation serves both orientations. A start at
  // v = 300 with walks of 80 and 120 gives the band 220 to 420.
  const int u = vertical ? f.line : f.column, v = vertical ? f.column : f.line;
  const int before = BarFollowEdge(page, axis, u, v, -1, kBandTrace, 4);
  const int after = BarFollowEdge(page, axis, u, v, 1, kBandTrace, 4);
  Band band{v - before, v + after};
  if (band.first < 0) band.first = 10;
  // A band over 600 lines becomes 300 on either side of the start: v = 500 gives 200 to 800.
  if (band.height() > kBandTrace) band = {std::max(0, v - kBandTrace / 2), v + kBandTrace / 2};
  // Clipped to the page.
  band.last = std::min(band.last, (vertical ? b.width : b.height) - 1);
  return band;
}

// Must run before the first voting read, so that the votes and the engine's sums come from the
// same reads.
void clear_votes() {
  g_learn.votes = kVotes;
  g_learn.pointCount = 0;
  EngineState& st = engine();
  st.narrowSum = st.wideSum = st.decodedCount = 0;
}

// Every node that decoded the symbol votes for its entry.
void vote(int step) {
  const EngineConfig& cfg = engine().config;
  auto add = [&](const BarClassNode& n) {
    if ((n.found & 1) == 0) return;
    for (BarLearnVote& v : g_learn.votes) {
      if (v.ratio == n.ratio && v.variant == 0 && v.narrow == n.narrow) {
        // A vote weighs as many lines as the scan skips, which puts the total on the scale of the
        // bar height: 12 decoded lines at step 5 give 60.
        v.votes = static_cast<uint16_t>(std::min(65535, v.votes + step));
        return;
      }
    }
  };
  for (const BarClassNode& n : cfg.twoNodes) add(n);
  for (const BarClassNode& n : cfg.fourNodes) add(n);
}

// Lines on which the symbol was decoded or seen.
struct Extent {
  int first = -1, last = -1;
  int height() const { return first < 0 ? 0 : last - first; }
};

void record_point(int column, int line) {
  if (g_learn.pointCount >= kMaxReadPoints) return;
  g_learn.points[g_learn.pointCount][0] = static_cast<uint16_t>(std::clamp(column, 0, 65535));
  g_learn.points[g_learn.pointCount][1] = static_cast<uint16_t>(std::clamp(line, 0, 65535));
  ++g_learn.pointCount;
}

// Statistics reads of every step-th line of the band, each from 20 pixels
// before the symbol's start: false when the engine refused a find.
bool voting_scan(Session& s, const Band& band, uint16_t orientation, int start, int firstLength, Extent& extent) {
  // A 200-line band is read every 10th line; one under 40 lines is read on every line.
  const int step = std::max(1, band.height() / 20);
  const bool vertical = (orientation & kVertical) != 0;
  const int along = std::max(0, start - 20);
  const BarFindBlock& f = s.find;
  for (int line = std::max(1, band.first - 10); line <= band.last + 10; line += step) {
    if (!find(s, static_cast<uint16_t>(orientation | kFromTop), 1, line, along)) return false;
    // Only the text's length is compared with the first find. A line merely seen still widens the
    // extent but casts no vote.
    const bool decoded = f.findStatus == 0 && f.textLength == firstLength;
    if (decoded || (f.seen & 1)) {
      if (extent.first < 0) extent.first = line;
      extent.last = line;
    }
    if (!decoded) continue;
    vote(step);
    // The find reports positions in the cut page, so the offset is added back along the scan: to
    // the column for rows, to the line for columns.
    record_point(f.column + (vertical ? 0 : s.offset), f.line + (vertical ? s.offset : 0));
  }
  return true;
}

void bar_results(BarLearnBlock& b, int winner, uint16_t orientation, const Band& band, const Extent& extent) {
  const BarLearnVote& w = g_learn.votes[winner];
  b.ratio = w.ratio;
  b.narrow = w.narrow;
  b.flags = static_cast<uint16_t>(w.variant | orientation);
  int height = band.height();
  const int decoded = extent.height();
  // The decoded extent replaces the band only when it is at least a quarter of the band shorter:
  // in a band of 400, an extent of 280 is taken (280 + 100 <= 400), while 320 keeps 400.
  if (decoded > 50 && height > 250 && decoded + height / 4 <= height) height = decoded;
  b.barHeight = static_cast<uint16_t>(height);
  b.votes = std::min<uint16_t>(w.votes, b.barHeight);
  if (g_learn.pointCount > 0) {
    // Points are stored in scan order, so the middle one lies near the middle of the decoded
    // lines.
    const auto& median = g_learn.points[g_learn.pointCount / 2];
    b.column = median[0];
    b.line = median[1];
  }
  b.learnStatus = 0;
}

void bar_learn(Session& s) {
  BarLearnBlock& b = s.block;
  if (!open_engine(s, b.symbologies, 0)) return;
  if (!find(s, static_cast<uint16_t>((b.orientations & 0xF) | kFromTop), 10)) return;
  const BarFindBlock first = s.find;
  if (first.findStatus != 0) return;
  std::memcpy(s.text, first.text, kTextSize);
  b.textLength = first.textLength;
  b.symbology = first.symbology;
  const Band band = band_of(b, first);
  // Too few lines to vote on: learnStatus stays 1, though the text, its length and the symbology
  // are already set.
  if (band.height() < 25) return;
  close_engine(s);
  if (!open_engine(s, first.symbology, kStatistics)) return;
  clear_votes();
  const bool vertical = (first.orientation & kVertical) != 0;
  Extent extent;
  if (!voting_scan(s, band, first.orientation, vertical ? first.line : first.column, first.textLength, extent)) return;
  const EngineState& st = engine();
  const int winner = BarLearnWinner(g_learn.votes, st.narrowSum, st.wideSum, st.decodedCount);
  bar_results(b, winner, first.orientation, band, extent);
}

void postnet_learn(Session& s) {
  BarLearnBlock& b = s.block;
  if (!open_engine(s, kPostnet, 0)) return;
  uint16_t orientations = b.orientations & 0xF;
  int lastFound = 0;
  BarFindBlock firstFound{};
  // Spacing grows until a find misses, and the last one that hit stands for the bar height: hits
  // at 6, 10 and 14 and a miss at 18 give 14. After the first hit only the orientation found is
  // searched.
  for (uint16_t spacing : {6, 10, 14, 18, 22}) {
    if (!find(s, static_cast<uint16_t>(orientations | kFromTop), spacing)) return;
    if (s.find.findStatus != 0) break;
    if (lastFound == 0) firstFound = s.find;
    lastFound = spacing;
    orientations = s.find.orientation;
  }
  if (lastFound == 0) return;
  b.learnStatus = 0;
  b.ratio = 0;
  b.flags = firstFound.orientation;
  b.orientations = firstFound.orientation;
  b.symbology = kPostnet;
  b.narrow = 3;
  b.barHeight = b.votes = static_cast<uint16_t>(lastFound);
  std::memcpy(s.text, firstFound.text, kTextSize);
  b.textLength = firstFound.textLength;
  b.column = firstFound.column;
  b.line = firstFound.line;
}

}  // namespace

std::span<const BarLearnVote> BarLearnVoteTable() { return kVotes; }

int BarLearnWinner(std::span<BarLearnVote> votes, long narrowSum, long wideSum, long decoded) {
  if (decoded > 0 && narrowSum > 0) {
    const long a = narrowSum / decoded;
    const long wide = wideSum / decoded;
    // Rounds wide / narrow to the nearest whole number: averages 3 and 8 give (8 + 1) / 3 = 3,
    // hence ratio word 0, while 3 and 6 give 2, hence kRatioTwo.
    const long b = a > 0 ? (wide + a / 2) / a : 0;
    if (b == 2 || b == 3) {
      const uint16_t ratio = b == 2 ? kRatioTwo : 0;
      for (BarLearnVote& v : votes) {
        if (v.narrow == a && v.ratio == ratio && v.variant == 0) {
          // The tenth is in whole votes, so 60 becomes 66 and anything under 10 gains nothing.
          v.votes = static_cast<uint16_t>(std::min(65535, v.votes + v.votes / 10));
        }
      }
    }
  }
  int winner = 0;
  for (size_t i = 1; i < votes.size(); ++i) {
    if (votes[i].votes > votes[winner].votes) winner = static_cast<int>(i);
  }
  return winner;
}

void BarEngineLearn(BarLearnBlock& b, char* text) {
  // Set first, so that an early return in either path reads as nothing learned.
  b.learnStatus = 1;
  b.ratio = b.flags = b.symbology = b.narrow = b.barHeight = b.votes = b.textLength = b.column = b.line = 0;
  if (b.height == 0 || b.bitsPerLine == 0 || b.page == nullptr || b.symbologies == 0 ||
      (b.symbologies & ~kAllSymbologies) != 0) {
    b.status = kEngineInvalid;
    return;
  }
  b.status = kEngineOk;
  Session s{b, text};
  if (b.symbologies & kPostnet) {
    // POSTNET excludes the other symbologies, and the caller's block is changed to say so.
    b.symbologies = kPostnet;
    postnet_learn(s);
  } else {
    bar_learn(s);
  }
  close_engine(s);
}

}  // namespace bar
