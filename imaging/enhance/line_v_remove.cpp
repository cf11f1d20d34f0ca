// Vertical ruled-line removal: narrow runs that start a structure are
// tracked down the page, their sideways drift watched through a ring of
// recent starts, and erased when they make a long thin line.

#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "ipl/cleanup.h"
#include "line_geometry.h"
#include "run_builder.h"
#include "win/time.h"

namespace imglib::enhance {
namespace {

constexpr size_t kRing = 20;
constexpr double kDriftDegrees = 15.0;
constexpr uint32_t kUsualSlack = 3;  // widths this close to the usual one are good

// The least drift D (columns) for which atan(D x 0.05), in degrees, exceeds
// the drift angle.
const uint32_t kDriftLimit = [] {
  uint32_t d = 0;
  while (std::atan(d * 0.05) * 57.3 <= kDriftDegrees) ++d;
  return d;
}();

// The starts of the last kRing good lines.
class StartRing {
 public:
  void fill(uint32_t s) {
    ring_.fill(s);
    next_ = 0;
    sum_ = uint64_t{s} * kRing;
  }
  void push(uint32_t s) {
    sum_ += s;
    sum_ -= ring_[next_];
    ring_[next_] = s;
    next_ = (next_ + 1) % kRing;
  }
  uint32_t mean() const { return uint32_t(sum_ / kRing); }
  // The sideways drift between the three oldest and the three newest starts.
  uint32_t drift() const {
    const uint32_t oldest = (ring_[next_] + ring_[(next_ + 1) % kRing] + ring_[(next_ + 2) % kRing]) / 3;
    const uint32_t newest = (ring_[(next_ + kRing - 1) % kRing] + ring_[(next_ + kRing - 2) % kRing] +
                             ring_[(next_ + kRing - 3) % kRing]) / 3;
    return oldest > newest ? oldest - newest : newest - oldest;
  }

 private:
  std::array<uint32_t, kRing> ring_{};
  size_t next_ = 0;
  uint64_t sum_ = 0;
};

class VerticalLines {
 public:
  VerticalLines(RunImage& image, const LineParams& params, LineTables& tables)
      : image_(image), k_(params), tables_(tables) {}

  ZERR reserve() {
    try {
      recorded_.resize(image_.height());
      histogram_.resize(size_t{std::min(k_.max_thickness, image_.width())} + 1);
      edit_.reserve(size_t{image_.width()} + 2);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    return ZERR_OK;
  }

  ZERR run() {
    const uint32_t w = image_.width();
    for (uint32_t y = 0; y < image_.height(); ++y) {
      // The line above is not touched while this one is scanned (a line found
      // here is erased from here down), so one cursor walks it.
      const Positions above = y > 0 ? image_.line(y - 1) : Positions{};
      size_t cursor = 0;
      for (size_t i = 0;;) {
        const Positions p = image_.line(y);
        if (i >= p.size()) break;
        const Span r{p[i], run_end(p, i, w)};
        i += 2;
        if (r.length() > k_.max_thickness || continues_from_above(above, cursor, r)) continue;
        bool erased = false;
        if (ZERR status = track(y, r, i - 2, erased)) return status;
        if (erased) i = next_run_from(image_.line(y), r.start);
      }
    }
    return ZERR_OK;
  }

 private:
  static size_t next_run_from(Positions p, uint32_t x) {
    const auto at = std::lower_bound(p.begin(), p.end(), x);
    return (static_cast<size_t>(at - p.begin()) + 1) & ~size_t{1};
  }

  // Whether a narrow run of the line above overlaps r; `cursor` (a run of
  // the line above) only moves right as r does.
  bool continues_from_above(Positions above, size_t& cursor, Span r) const {
    const uint32_t w = image_.width();
    while (cursor < above.size() && run_end(above, cursor, w) <= r.start) cursor += 2;
    for (size_t i = cursor; i < above.size() && above[i] < r.end; i += 2)
      if (run_end(above, i, w) - above[i] <= k_.max_thickness) return true;
    return false;
  }

  // Among the runs of line y overlapping `current`, the one starting nearest
  // `mean` (the first on a tie). `hint` is the entry of the current run in
  // its line, and becomes the chosen one's.
  bool nearest_overlapping(uint32_t y, Span current, uint32_t mean, Span& out, size_t& hint) const {
    const Positions p = image_.line(y);
    const uint32_t w = image_.width();
    bool found = false;
    uint32_t best = 0;
    for (size_t i = first_run_ending_near(p, current.start + 1, w, hint); i < p.size() && p[i] < current.end;
         i += 2) {
      const uint32_t distance = p[i] > mean ? p[i] - mean : mean - p[i];
      if (!found || distance < best) {
        out = {p[i], run_end(p, i, w)};
        best = distance;
        found = true;
        hint = i;
      }
    }
    return found;
  }

  // Counts a width; the usual width is the most frequent (the narrowest of
  // equals).
  void count_width(uint32_t width, uint32_t& usual) {
    const size_t at = std::min<size_t>(width, histogram_.size() - 1);
    uint16_t& n = histogram_[at];
    if (n < 0xFFFF) ++n;
    const uint16_t best = histogram_[usual];
    if (n > best || (n == best && at < usual)) usual = uint32_t(at);
  }

  ZERR track(uint32_t top, Span run, size_t hint, bool& erased) {
    std::fill(histogram_.begin(), histogram_.end(), 0);
    ring_.fill(run.start);
    uint32_t usual = uint32_t(std::min<size_t>(run.length(), histogram_.size() - 1));
    count_width(run.length(), usual);
    recorded_[top] = run;
    Span current = run;
    uint32_t last = top, wide = 0, gaps = 0, odd = 0, examined = 1;
    for (uint32_t y = top + 1; y < image_.height(); ++y) {
      ++examined;
      Span chosen;
      if (!nearest_overlapping(y, current, ring_.mean(), chosen, hint)) {
        recorded_[y] = {};
        if (++gaps > k_.max_gap) break;
        continue;
      }
      gaps = 0;
      recorded_[y] = {};
      if (chosen.length() > k_.max_thickness) {
        ++wide;
      } else {
        current = chosen;
        recorded_[y] = chosen;
        last = y;
        const bool good = chosen.length() < usual || chosen.length() - usual < kUsualSlack;
        if (good) {
          odd = 0;
          count_width(chosen.length(), usual);
          ring_.push(chosen.start);
          if (ring_.drift() >= kDriftLimit) {
            if (examined - wide < k_.min_length) return ZERR_OK;
            break;
          }
          continue;
        }
      }
      if (k_.protect && ++odd > k_.char_max_width) break;
    }
    // The line reaches from the top to the last line with a run of its own.
    const uint32_t t = last - top + 1;
    if (wide >= t || t - wide < k_.min_length) return ZERR_OK;
    erased = true;
    const uint32_t width = usual + 1;
    tables_.add(run.start, top, width, t);
    return erase(top, t, width);
  }

  ZERR erase(uint32_t top, uint32_t t, uint32_t width) {
    StartRing recent;
    recent.fill(recorded_[top].start);
    for (uint32_t y = top; y < top + t; ++y) {
      if (recorded_[y].length() == 0) continue;
      if (y != top) recent.push(recorded_[y].start);
      if (ZERR status = erase_line(y, recent.mean(), width)) return status;
    }
    return ZERR_OK;
  }

  // Runs of line y meeting the window [m, m + width): inside or barely out
  // they go, reaching well out they are trimmed by half the line's width.
  ZERR erase_line(uint32_t y, uint32_t m, uint32_t width) {
    const uint32_t w = image_.width(), a = m, b = m + width, half = width / 2;
    const Positions p = image_.line(y);
    RunBuilder out;
    out.start(w, edit_);
    for (size_t i = 0; i < p.size(); i += 2) {
      Span r{p[i], run_end(p, i, w)};
      if (r.end > a && r.start < b) {
        const uint32_t overhang = std::max(r.end > b ? r.end - b : 0, r.start < a ? a - r.start : 0);
        if (r.length() <= width || overhang <= k_.edge_clean || (k_.protect && overhang < k_.char_min_height))
          continue;
        if (r.end > b && r.start >= a) r.start = std::min(r.start + half, r.end);
        if (r.start < a) r.end = r.end > half ? std::max(r.end - half, r.start) : r.start;
      }
      out.add(r.start, r.end);
    }
    return image_.write(y, out.finish());
  }

  RunImage& image_;
  const LineParams& k_;
  LineTables& tables_;
  StartRing ring_;
  std::vector<Span> recorded_;     // the run tracked on each line
  std::vector<uint16_t> histogram_;  // widths 0 to the maximum width
  std::vector<uint16_t> edit_;
};

}  // namespace
}  // namespace imglib::enhance

ZEXPORT ZERR WINAPI IPLLineVRemove(HIPLIMAGE handle, LONG minHeight, LONG maxWidth, LONG maxGap, LONG edgeClean,
                                   BOOL charProtect, LONG charMaxWidth, LONG charMinHeight, LPVOID, DWORD* count,
                                   DWORD* startColumns, DWORD* topLines, DWORD* widths, DWORD* lengths,
                                   DWORD capacity, DWORD* milliseconds) {
  using namespace imglib::enhance;
  const DWORD start = timeGetTime();
  if (count != nullptr) *count = 0;
  LineParams params;
  ZERR status =
      LineParams::from(minHeight, maxWidth, maxGap, edgeClean, charProtect, charMaxWidth, charMinHeight, params);
  RunImage image;
  if (status == ZERR_OK) status = RunImage::open(handle, image);
  if (status == ZERR_OK) {
    LineTables tables{count, startColumns, topLines, widths, lengths, capacity};
    VerticalLines lines(image, params, tables);
    status = lines.reserve();
    if (status == ZERR_OK) status = lines.run();
  }
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
