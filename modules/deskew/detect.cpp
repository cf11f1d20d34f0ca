// Skew measurement: sample lanes (columns, or rows), slope histograms of
// how far black and white runs move from one lane to the next, the peak,
// candidate slopes checked by traces along the page, and a refinement over
// lanes further apart.

#include "detect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace skw {
namespace {

constexpr size_t kMaxBlackRuns = 397;
constexpr int kBins = 540;
constexpr int kLanes = 8;
constexpr int kNear = 8;      // bins around 0 of which only the largest stays
constexpr int kCluster = 16;  // bins within which a candidate is replaced
constexpr int kMaxCandidates = 6;
constexpr int kMaxTraces = 10;
constexpr int kRowLines = 13;  // lines ORed into a row sample

struct Run {
  int start;
  int length;
};

struct Lane {
  std::vector<Run> black;
  std::vector<Run> white;
};

// Lane positions and their spacing.
struct Layout {
  std::array<int, kLanes> at{};
  int spacing = 0;
};

using Lanes = std::array<Lane, kLanes>;

struct Hist {
  std::array<uint16_t, kBins> plus{};
  std::array<uint16_t, kBins> minus{};
};

uint32_t mask_for(uint32_t extent) {
  const uint32_t b = std::clamp<uint32_t>((extent + 400) / 75, 8, 32);
  return b == 32 ? 0xFFFFFFFFu : (1u << b) - 1;
}

Layout layout(int first, int spacing, int offset = -1) {
  Layout l;
  l.spacing = spacing;
  for (int k = 0; k < kLanes; ++k) {
    l.at[k] = (offset < 0 ? first : offset) + k * spacing + (k % 2 != 0 ? k * spacing / 20 : 0);
  }
  return l;
}

// Runs of a lane of n positions; at most kMaxBlackRuns black runs.
template <class Black>
Lane lane_of(int n, Black black) {
  Lane lane;
  int i = 0;
  while (i < n) {
    const bool b = black(i);
    int j = i + 1;
    while (j < n && black(j) == b) ++j;
    if (b) {
      if (lane.black.size() == kMaxBlackRuns) break;
      lane.black.push_back({i, j - i});
    } else {
      lane.white.push_back({i, j - i});
    }
    i = j;
  }
  return lane;
}

int rich_lanes(const Lanes& lanes) {
  return static_cast<int>(std::count_if(lanes.begin(), lanes.end(), [](const Lane& l) { return l.black.size() > 4; }));
}

// The first j of 0 to 4 with the most black runs in lanes j to j + 3; -1
// when no such sum is positive.
int densest_four(const Lanes& lanes) {
  int best = -1;
  size_t most = 0;
  for (int j = 0; j <= 4; ++j) {
    size_t sum = 0;
    for (int k = j; k < j + 4; ++k) sum += lanes[k].black.size();
    if (sum > most) {
      most = sum;
      best = j;
    }
  }
  return best;
}

// The samples of the page the column pass reads.
class Columns {
 public:
  Columns(const RawPage& page, uint32_t mask) : page_(page), mask_(mask) {}
  // The masked word from byte (x + 4) / 8 of line y, bytes past the line 0;
  // lines outside the page are white.
  bool black(long y, long x) const {
    if (y < 0 || y >= static_cast<long>(page_.height) || x < 0) return false;
    const uint8_t* line = page_.lines[y];
    const size_t from = static_cast<size_t>(x + 4) / 8;
    const size_t end = page_.bytes();
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && from + i < end; ++i) word |= uint32_t{line[from + i]} << (8 * i);
    return (word & mask_) != 0;
  }
  Lanes lanes(const Layout& l) const {
    Lanes out;
    for (int k = 0; k < kLanes; ++k) {
      out[k] = lane_of(static_cast<int>(page_.height), [&](int y) { return black(y, l.at[k]); });
    }
    return out;
  }

 private:
  const RawPage& page_;
  uint32_t mask_;
};

// Runs of lane a matched against lane b (d lanes further on) into the
// histogram: e is the start difference scaled to d spacings.
void tally(const std::vector<Run>& a, const std::vector<Run>& b, double scale, int limit, Hist& h) {
  const size_t a0 = !a.empty() && a[0].start == 0 ? 1 : 0;
  const size_t b0 = !b.empty() && b[0].start == 0 ? 1 : 0;
  size_t from = b0;
  for (size_t i = a0; i < a.size(); ++i) {
    bool matched = false;
    for (size_t j = from; j < b.size(); ++j) {
      const int e = static_cast<int>((a[i].start - b[j].start) * scale);
      if (std::abs(e) < limit) {
        if (!matched) from = j;
        matched = true;
        if (e >= 0) {
          ++h.plus[e];
        } else {
          ++h.minus[-e];
        }
      } else if (matched || e <= -limit) {
        break;  // later runs of b start further down still
      }
    }
  }
}

Hist histogram(const Lanes& lanes, const Layout& ratio, int d, int limit) {
  Hist h;
  for (int k = 0; k + d < kLanes; ++k) {
    const double scale = static_cast<double>(d) * ratio.spacing / (ratio.at[k + d] - ratio.at[k]);
    tally(lanes[k].black, lanes[k + d].black, scale, limit, h);
    tally(lanes[k].white, lanes[k + d].white, scale, limit, h);
  }
  return h;
}

Hist smooth(const Hist& p, int n) {
  Hist q;
  auto sum = [](int a, int b, int c) { return static_cast<uint16_t>(a + b + c); };
  q.plus[0] = sum(2 * p.plus[0], p.plus[1], p.minus[1]);
  for (int i = 1; i <= n; ++i) q.plus[i] = sum(p.plus[i - 1], 2 * p.plus[i], p.plus[i + 1]);
  q.minus[1] = sum(2 * p.minus[1], p.minus[2], p.plus[0]);
  for (int i = 2; i <= n + 1; ++i) q.minus[i] = sum(p.minus[i - 1], 2 * p.minus[i], p.minus[i + 1]);
  return q;
}

struct Peak {
  int value = 0;  // lines a black edge drops from one lane to the next
  int height = 0;
};

Peak peak(const Hist& q, int n) {
  Peak p{0, q.plus[0]};
  for (int i = 1; i < n; ++i) {
    if (q.plus[i] > p.height) p = {-i, q.plus[i]};
  }
  for (int i = 0; i < n; ++i) {
    if (q.minus[i] > p.height) p = {i, q.minus[i]};
  }
  return p;
}

// Candidate slopes (start difference of the earlier lane minus the later
// one) of the bins above t, after the near-zero bins but the largest are
// cleared.
std::vector<int> candidates(Hist q, int t) {
  int kept_sign = 1, kept_bin = 0;
  uint16_t kept = q.plus[0];
  for (int sign : {1, -1}) {
    auto& bins = sign > 0 ? q.plus : q.minus;
    for (int i = 0; i < kNear; ++i) {
      if (bins[i] > kept) {
        kept = bins[i];
        kept_sign = sign;
        kept_bin = i;
      }
    }
  }
  for (int sign : {1, -1}) {
    auto& bins = sign > 0 ? q.plus : q.minus;
    for (int i = 0; i < kNear; ++i) {
      if (sign != kept_sign || i != kept_bin) bins[i] = 0;
    }
  }
  std::vector<int> out;
  int best = kept;
  for (int sign : {1, -1}) {
    const auto& bins = sign > 0 ? q.plus : q.minus;
    int last = -1;
    for (int i = 0; i < 90; ++i) {
      if (bins[i] <= t) continue;
      if (last < 0 || i > last + kCluster) {
        out.push_back(sign * i);
        best = bins[i];
        last = i;
      } else if (bins[i] > best) {
        out.back() = sign * i;
        best = bins[i];
        last = i;
      }
      if (out.size() > kMaxCandidates) return out;
    }
  }
  return out;
}

// The candidate whose traces score clearly best, as a value (minus the
// candidate); kNotFound when none stands out.
int choose(const std::vector<int>& cands, const std::vector<int>& score) {
  const size_t best = static_cast<size_t>(std::max_element(score.begin(), score.end()) - score.begin());
  const int bar = score[best] - score[best] / 4;
  if (bar < 20) return kNotFound;
  for (size_t i = 0; i < score.size(); ++i) {
    if (i != best && score[i] >= bar) return kNotFound;
  }
  return -cands[best];
}

// Calls trace(k, run) for up to kMaxTraces black runs of lane k that a run
// of lane k + 1 continues at about the peak's slope c.
template <class Trace>
void trace_starts(const Lanes& lanes, int c, Trace trace) {
  int traces = 0;
  for (int k = 0; k + 1 < kLanes; ++k) {
    const auto& a = lanes[k].black;
    const auto& b = lanes[k + 1].black;
    size_t from = 0;
    for (const Run& u : a) {
      bool matched = false;
      for (size_t j = from; j < b.size(); ++j) {
        const int diff = u.start - b[j].start;
        if (std::abs(diff) < 90) {
          if (!matched) from = j;
          matched = true;
          if (std::abs(diff + c) <= 2) {
            trace(k, u);
            if (++traces == kMaxTraces) return;
            break;
          }
        } else if (matched || diff <= -90) {
          break;
        }
      }
    }
  }
}

int verify_columns(const Columns& page, const Lanes& lanes, const Layout& l, const std::vector<int>& cands, int c) {
  const int u32 = l.spacing / 32;
  std::vector<int> dy(cands.size()), score(cands.size());
  for (size_t i = 0; i < cands.size(); ++i) {
    const int q = cands[i];
    dy[i] = ((u32 / 2 + std::abs(q)) / u32) * (q < 0 ? 1 : -1);
    score[i] = q == -c ? u32 : 0;
  }
  trace_starts(lanes, c, [&](int k, const Run& u) {
    const bool thin = u.length < 5;
    for (size_t i = 0; i < cands.size(); ++i) {
      long y = u.start + u.length / 2;
      long x = l.at[k];
      for (int s = 0; s < u32; ++s) {
        score[i] += page.black(y, x) ? 1 : -1;
        y += dy[i];
        x += 32;
        if (thin && !page.black(y, x)) {
          if (page.black(y - 1, x)) {
            --y;
          } else if (page.black(y + 1, x)) {
            ++y;
          }
        }
      }
    }
  });
  return choose(cands, score);
}

// The value of the lanes at distance 1, refined over distances 2 and 4.
struct Value {
  int value = kNotFound;
  int multiplier = 1;
};

void refine(const Lanes& lanes, const Layout& ratio, Value& v) {
  for (int d : {2, 4}) {
    // The bound: about twice the current value at the doubled distance.
    const int limit = std::min(90 * d, 2 * std::abs(v.value) + 10);
    const Peak p = peak(smooth(histogram(lanes, ratio, d, limit), 90 * d), 90 * d);
    if (std::abs(p.value / 2 - v.value) > 2) return;
    v = {p.value, d};
  }
}

int pitch_of(int spacing, const Value& v) {
  return v.value == 0 ? 0 : spacing * v.multiplier * 10 / v.value;
}

// The row pass: lanes across the page at eight rows, each the OR of 13 lines.
class Rows {
 public:
  explicit Rows(const RawPage& page) : page_(page) {}

  // The three bytes from x / 8 of line y as one test (lines past the last
  // and bytes past the line white).
  bool black(long y, long x) const {
    if (y < 0 || y >= static_cast<long>(page_.height) || x < 0) return false;
    const uint8_t* line = page_.lines[y];
    const size_t at = static_cast<size_t>(x) / 8;
    auto byte = [&](size_t i) -> unsigned { return at + i < page_.bytes() ? line[at + i] : 0; };
    const unsigned shift = static_cast<unsigned>(x % 8);
    const unsigned value = ((byte(0) << shift) | byte(1) | (byte(2) >> (8 - shift))) & 0xFFFF;
    return value != 0;
  }

  Lanes lanes(const Layout& l) const {
    Lanes out;
    std::vector<uint8_t> row(page_.bytes());
    for (int k = 0; k < kLanes; ++k) {
      std::fill(row.begin(), row.end(), 0);
      for (int i = 0; i < kRowLines; ++i) {
        const long y = l.at[k] + i;
        if (y < 0 || y >= static_cast<long>(page_.height)) continue;
        for (size_t b = 0; b < row.size(); ++b) row[b] |= page_.lines[y][b];
      }
      out[k] = lane_of(static_cast<int>(page_.width), [&](int x) { return (row[x / 8] >> (7 - x % 8)) & 1; });
    }
    return out;
  }

 private:
  const RawPage& page_;
};

int verify_rows(const Rows& page, const Lanes& lanes, const Layout& l, const std::vector<int>& cands, int c) {
  const int lines = l.spacing;
  std::vector<int> dy(cands.size()), score(cands.size());
  for (size_t i = 0; i < cands.size(); ++i) {
    dy[i] = cands[i] == 0 ? 0 : lines / cands[i];
    score[i] = cands[i] == -c ? lines : 0;
  }
  trace_starts(lanes, c, [&](int k, const Run& u) {
    for (size_t i = 0; i < cands.size(); ++i) {
      long x = u.start + u.length / 2;
      const int every = std::abs(dy[i]);
      for (int t = 0; t < lines && x >= 0; ++t) {
        score[i] += page.black(l.at[k] + t, x) ? 1 : -1;
        if (every != 0 && (t + 1) % every == 0) x += dy[i] < 0 ? 1 : -1;
      }
    }
  });
  return choose(cands, score);
}

// Histogram, peak and candidates of the lanes at distance 1; `verify`
// decides between several candidates.
template <class Verify>
Value measure(const Lanes& lanes, const Layout& ratio, bool tall, bool& give_up, Verify verify) {
  give_up = false;
  const Hist q = smooth(histogram(lanes, ratio, 1, 90), 90);
  const Peak p = peak(q, 90);
  const int t = (p.height + p.height / 3) / 2;
  if (t < 6 && tall) {
    give_up = true;
    return {};
  }
  const std::vector<int> cands = candidates(q, t);
  if (cands.size() <= 1) return {p.value, 1};
  if (cands.size() > kMaxCandidates) {
    give_up = true;
    return {};
  }
  return {verify(cands, p.value), 1};
}

Skew detect_rows(const RawPage& page, const Layout& column_ratio) {
  Skew out;
  out.measured = true;
  out.landscape = true;
  int spacing = static_cast<int>(page.height / 8);
  if (spacing < 32) {
    out.detected = true;
    return out;
  }
  const Rows rows(page);
  Layout l = layout(static_cast<int>(page.height / 16), spacing);
  Lanes lanes = rows.lanes(l);
  bool all_rich = true;
  if (rich_lanes(lanes) <= 3) {
    const int j = densest_four(lanes);
    if (j < 0) return out;
    spacing = (4 * spacing / 8) & ~15;
    l = layout(0, spacing, j * l.spacing);
    lanes = rows.lanes(l);
    all_rich = false;
  }
  bool give_up = false;
  Value v = measure(lanes, column_ratio, true, give_up, [&](const std::vector<int>& cands, int c) {
    return verify_rows(rows, lanes, l, cands, c);
  });
  if (give_up || v.value == kNotFound) return out;
  if (all_rich || rich_lanes(lanes) >= 5) refine(lanes, column_ratio, v);
  v.value = -v.value;
  out.detected = true;
  out.pitch = pitch_of(l.spacing, v);
  return out;
}

}  // namespace

uint32_t angle_tenths(int pitch) {
  if (pitch == 0) return 0;
  const double tenths = std::atan(10.0 / pitch) * 180.0 / std::numbers::pi * 10.0;
  return static_cast<uint32_t>(std::abs(std::trunc(tenths)));
}

Skew detect(const RawPage& page) {
  Skew out;
  const int spacing = static_cast<int>(page.width / 8) & ~15;
  if (spacing < 40) return out;
  out.measured = true;
  const bool tall = page.height > 600;
  Layout l = layout(static_cast<int>(page.width / 16), spacing);
  Lanes lanes = Columns(page, mask_for(page.width)).lanes(l);
  uint32_t mask = mask_for(page.width);
  bool all_rich = !tall;
  if (tall && rich_lanes(lanes) <= 3) {
    // A narrow text column: four lanes closer together over it.
    const int j = densest_four(lanes);
    if (j < 0) return detect_rows(page, l);
    const int dense = (4 * spacing / 8) & ~15;
    mask = mask_for(static_cast<uint32_t>(4 * spacing));
    l = layout(0, dense, j * spacing);
    lanes = Columns(page, mask).lanes(l);
  }
  const Columns columns(page, mask);
  bool give_up = false;
  Value v = measure(lanes, l, tall, give_up, [&](const std::vector<int>& cands, int c) {
    return verify_columns(columns, lanes, l, cands, c);
  });
  if (give_up || v.value == kNotFound) return detect_rows(page, l);
  if (all_rich || rich_lanes(lanes) >= 5) refine(lanes, l, v);
  out.detected = true;
  out.pitch = pitch_of(l.spacing, v);
  return out;
}

}  // namespace skw
