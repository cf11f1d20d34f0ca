// Shade removal's entry: the sizes checked, the regions found and reported,
// and their dots removed on request.

#include <algorithm>

#include "core/stopwatch.h"
#include "ipl/cleanup.h"
#include "shade.h"

namespace imglib::enhance {
namespace {

// -24 for a negative size; the dot limits held to kMaxDot.
ZERR shade_params(BOOL show, LONG dot_width, LONG dot_height, LONG horz_adjust, LONG vert_adjust, LONG threshold,
                  LONG min_width, LONG min_height, ShadeParams& out) {
  // Signs are checked before the casts below, where -1 would become 4294967295. Zero passes, and
  // the threshold is not in the list, so a negative one goes through unchanged.
  for (LONG v : {dot_width, dot_height, horz_adjust, vert_adjust, min_width, min_height})
    if (v < 0) return ZERR_BAD_PARAM;
  out.dot_width = std::min(uint32_t(dot_width), kMaxDot);
  out.dot_height = std::min(uint32_t(dot_height), kMaxDot);
  out.horz_adjust = uint32_t(horz_adjust);
  out.vert_adjust = uint32_t(vert_adjust);
  out.threshold = threshold;
  out.min_width = uint32_t(min_width);
  out.min_height = uint32_t(min_height);
  out.show = show != 0;
  return ZERR_OK;
}

// The caller's parallel arrays: entry i of each describes the same region. Any of them may be null
// and is then skipped, but a non-null one must hold `capacity` entries.
struct RegionTables {
  DWORD capacity;
  LONG *tops, *lefts, *widths, *heights, *dot_widths;

  void fill(std::span<const ShadeRegion> regions) const {
    // With 12 regions and a capacity of 8, the first 8 are written; entries past the last region
    // keep their old contents.
    const size_t n = std::min<size_t>(regions.size(), capacity);
    for (size_t i = 0; i < n; ++i) {
      const ShadeRegion& r = regions[i];
      if (tops != nullptr) tops[i] = r.rect.top;
      if (lefts != nullptr) lefts[i] = r.rect.left;
      if (widths != nullptr) widths[i] = r.rect.width;
      if (heights != nullptr) heights[i] = r.rect.height;
      if (dot_widths != nullptr) dot_widths[i] = r.dot_width;
    }
  }
};

// Both arguments must deduce the same T, which is why callers write DWORD{0} rather than a plain
// 0.
template <class T>
void put(T* out, T value) {
  if (out != nullptr) *out = value;
}

}  // namespace
}  // namespace imglib::enhance

ZEXPORT ZERR WINAPI IPLDeshade(HIPLIMAGE handle, BOOL remove, BOOL showRegions, LONG dotWidth, LONG dotHeight,
                               LONG horzAdjust, LONG vertAdjust, LONG threshold, LONG minWidth, LONG minHeight,
                               DWORD* count, DWORD capacity, LONG* tops, LONG* lefts, LONG* widths, LONG* heights,
                               LONG* dotWidths, LPVOID, DWORD* removed, DWORD* candidates, DWORD* findMilliseconds,
                               DWORD* removeMilliseconds) {
  using namespace imglib::enhance;
  // Cleared before the parameters are checked, so a call that fails early leaves zeros here.
  put(count, DWORD{0});
  put(findMilliseconds, DWORD{0});
  put(removeMilliseconds, DWORD{0});
  DWORD removed_count = 0, candidate_count = 0;
  std::vector<ShadeRegion> regions;
  ShadeParams params;
  ZERR status = shade_params(showRegions, dotWidth, dotHeight, horzAdjust, vertAdjust, threshold, minWidth,
                             minHeight, params);
  if (status == ZERR_OK) {
    const imglib::Stopwatch find;
    RunImage image;
    status = RunImage::open(handle, image);
    if (status == ZERR_OK) status = find_shade_regions(image, params, regions);
    // Reported even when opening or searching failed.
    find.report(findMilliseconds);
  }
  if (status == ZERR_OK) {
    // The full number found, not cut to `capacity`, so a count above it tells the caller that the
    // tables are incomplete.
    put(count, DWORD(regions.size()));
    RegionTables{capacity, tops, lefts, widths, heights, dotWidths}.fill(regions);
    if (remove != 0 && !regions.empty()) {
      const imglib::Stopwatch removal;
      // Works on all the regions, including those that did not fit the tables. The search's
      // RunImage has gone out of scope by now, so the handle is passed instead.
      status = remove_shade(handle, regions, params, removed_count, candidate_count);
      removal.report(removeMilliseconds);
    }
  }
  // Written on every path; both stay zero unless removal ran.
  put(removed, removed_count);
  put(candidates, candidate_count);
  return status;
}
