// Speck and streak removal: short runs deleted outright, small blobs traced
// across lines and deleted when they fit a size limit.

#include <algorithm>
#include <array>

#include "core/status.h"
#include "ipl/cleanup.h"
#include "ipl/process.h"
#include "run_image.h"
#include "win/time.h"

namespace imglib::enhance {
namespace {

struct Limits {
  uint32_t streak = 0;   // runs up to this long are streaks
  uint32_t longest = 0;  // runs up to this long are candidates
  uint32_t width = 0, height = 0;
  bool specks = false;
};

// The runs of one blob, as far as it has been followed.
class BlobTrace {
 public:
  static constexpr size_t kMaxRuns = 512;

  BlobTrace(RunImage& image, const Limits& limits) : image_(image), limits_(limits) {}

  // Follows the blob from its top run; false when it outgrew the limits.
  ZERR trace_from(uint32_t y, uint32_t s, uint32_t e, size_t index, bool& speck) {
    count_ = 0;
    speck_ = true;
    box_ = {s, y, e, y};
    const ZERR status = trace(y, s, e, index, +1);
    speck = speck_;
    return status;
  }

  // Deletes every run of the blob from its line.
  ZERR erase() {
    for (size_t k = 0; k < count_; ++k) {
      const auto [y, s] = runs_[k];
      const Positions p = image_.line(y);
      const auto at = std::lower_bound(p.begin(), p.end(), s);
      const size_t i = static_cast<size_t>(at - p.begin());
      if (at == p.end() || *at != s || i % 2 != 0) return ZERR_CORRUPT;
      if (ZERR status = image_.erase_run(y, i)) return status;
    }
    return ZERR_OK;
  }

 private:
  bool listed(uint32_t y, uint32_t s) const {
    for (size_t k = 0; k < count_; ++k)
      if (runs_[k].first == y && runs_[k].second == s) return true;
    return false;
  }

  // `index` is the run's entry in its line, a hint for the lines beside it.
  ZERR trace(uint32_t y, uint32_t s, uint32_t e, size_t index, int d) {
    if (listed(y, s)) return ZERR_OK;
    if (count_ == kMaxRuns) return ZERR_CORRUPT;
    runs_[count_++] = {y, s};
    box_[0] = std::min(box_[0], s);
    box_[1] = std::min(box_[1], y);
    box_[2] = std::max(box_[2], e);
    box_[3] = std::max(box_[3], y);
    if (box_[2] - box_[0] > limits_.width || box_[3] - box_[1] + 1 > limits_.height) {
      speck_ = false;
      return ZERR_OK;
    }
    const long next = long(y) + d, back = long(y) - d;
    if (next < 0 || next >= long(image_.height())) return ZERR_OK;
    if (ZERR status = trace_touching(uint32_t(next), s, e, index, d, true)) return status;
    if (!speck_) return ZERR_OK;
    if (back >= 0 && back < long(image_.height())) {
      if (ZERR status = trace_touching(uint32_t(back), s, e, index, -d, false)) return status;
      if (!speck_) return ZERR_OK;
    }
    return trace_touching(uint32_t(next), s, e, index, d, false);
  }

  // Traces the runs of line y touching [s, e], sides or corners: all of them,
  // or only the first.
  ZERR trace_touching(uint32_t y, uint32_t s, uint32_t e, size_t hint, int d, bool first_only) {
    const uint32_t w = image_.width();
    // The line changes only when a blob is erased, never during a trace.
    const Positions p = image_.line(y);
    for (size_t i = first_run_ending_near(p, s, w, hint); i < p.size() && p[i] <= e; i += 2) {
      if (ZERR status = trace(y, p[i], run_end(p, i, w), i, d)) return status;
      if (!speck_ || first_only) break;
    }
    return ZERR_OK;
  }

  RunImage& image_;
  const Limits& limits_;
  std::array<std::pair<uint32_t, uint32_t>, kMaxRuns> runs_{};
  size_t count_ = 0;
  bool speck_ = true;
  std::array<uint32_t, 4> box_{};  // smallest start, top line, largest end, bottom line
};

struct Counts {
  DWORD removed = 0;
  DWORD candidates = 0;
};

// Whether the run [s, e) of line y touches a run of the line above; the
// search starts at `hint` and leaves the run found there.
bool touches_above(const RunImage& image, uint32_t y, uint32_t s, uint32_t e, size_t& hint) {
  if (y == 0) return false;
  const Positions p = image.line(y - 1);
  hint = first_run_ending_near(p, s, image.width(), hint);
  return hint < p.size() && p[hint] <= e;
}

// The first run of the line that starts after column s.
size_t next_run_after(Positions p, uint32_t s) {
  const auto at = std::upper_bound(p.begin(), p.end(), s);
  return (static_cast<size_t>(at - p.begin()) + 1) & ~size_t{1};
}

ZERR despeckle(RunImage& image, const IPLClipRect& area, const Limits& limits, Counts& counts) {
  BlobTrace blob(image, limits);
  const uint32_t w = image.width();
  const uint32_t left = uint32_t(area.left), right = left + uint32_t(area.width);
  for (uint32_t y = uint32_t(area.top); y < uint32_t(area.top + area.height); ++y) {
    size_t above = 0;
    for (size_t i = first_run_ending_from(image.line(y), left + 1, w);;) {
      const Positions p = image.line(y);
      if (i >= p.size() || p[i] >= right) break;
      const uint32_t s = p[i], e = run_end(p, i, w);
      if (s < left || e - s > limits.longest) {
        i += 2;
        continue;
      }
      ++counts.candidates;
      if (e - s <= limits.streak) {
        if (ZERR status = image.erase_run(y, i)) return status;
        ++counts.removed;
        continue;  // the next run has moved into place i
      }
      bool speck = false;
      if (limits.specks && !touches_above(image, y, s, e, above)) {
        if (ZERR status = blob.trace_from(y, s, e, i, speck)) return status;
        if (speck) {
          if (ZERR status = blob.erase()) return status;
          ++counts.removed;
        }
      }
      // An erased blob may have taken runs of this line with it.
      i = speck ? next_run_after(image.line(y), s) : i + 2;
    }
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::enhance

ZEXPORT ZERR WINAPI IPLDespeckle(HIPLIMAGE handle, const IPLClipRect* area, BOOL specks, BOOL streaks,
                                 LONG speckWidth, LONG speckHeight, LONG streakWidth, LPVOID, DWORD* removed,
                                 DWORD* candidates, DWORD* milliseconds) {
  using namespace imglib::enhance;
  const DWORD start = timeGetTime();
  Counts counts;
  ZERR status = ZERR_OK;
  RunImage image;
  if (speckWidth < 0 || speckHeight < 0 || streakWidth < 0) {
    status = ZERR_BAD_PARAM;
  } else {
    status = RunImage::open(handle, image);
  }
  if (status == ZERR_OK) {
    Limits limits;
    limits.specks = specks != 0;
    limits.streak = streaks != 0 ? uint32_t(streakWidth) : 0;
    limits.longest = limits.specks ? std::max(uint32_t(speckWidth), limits.streak) : limits.streak;
    limits.width = uint32_t(speckWidth);
    limits.height = uint32_t(speckHeight);
    IPLClipRect r = area != nullptr ? *area : IPLClipRect{0, 0, 0, 0};
    IPLClipAdjust(&r, LONG(image.width()), LONG(image.height()));
    status = despeckle(image, r, limits, counts);
  }
  if (removed != nullptr) *removed = counts.removed;
  if (candidates != nullptr) *candidates = counts.candidates;
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
