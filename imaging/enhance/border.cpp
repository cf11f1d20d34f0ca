// Border removal: black runs at the edges of each line, with the runs
// chained to them across narrow white gaps.

#include <cstdint>

#include "ipl/cleanup.h"
#include "run_image.h"
#include "win/time.h"

namespace imglib::enhance {
namespace {

// Entries of the runs absorbed from the left: each run whose white gap to
// the previous one (to column 0 for the first) is at most n, up to the first
// wider gap or a run that reaches the width.
size_t left_border(Positions p, uint32_t n) {
  uint32_t previous_end = 0;
  size_t i = 0;
  for (; i < p.size(); i += 2) {
    if (p[i] - previous_end > n) break;
    if (i + 1 >= p.size()) return p.size();  // reaches the width: the whole line
    previous_end = p[i + 1];
  }
  return i;
}

// The count of entries kept when the runs chained to the right edge go.
size_t right_border(Positions p, uint32_t n, uint32_t width) {
  if (p.empty()) return 0;
  const uint32_t end = p.size() % 2 != 0 ? width : p[p.size() - 1];
  if (width - end > n) return p.size();
  size_t i = (p.size() - 1) & ~size_t{1};  // the last run's start
  while (i >= 2 && uint32_t(p[i] - p[i - 1]) <= n) i -= 2;
  return i;
}

ZERR remove_borders(RunImage& image, uint32_t n, bool& changed) {
  for (uint32_t y = 0; y < image.height(); ++y) {
    const Positions p = image.line(y);
    if (p.empty() || p[0] > n) continue;
    changed = true;
    if (ZERR status = image.write(y, p.subspan(left_border(p, n)))) return status;
  }
  for (uint32_t y = 0; y < image.height(); ++y) {
    const Positions p = image.line(y);
    const size_t kept = right_border(p, n, image.width());
    if (kept == p.size()) continue;
    changed = true;
    if (ZERR status = image.write(y, p.first(kept))) return status;
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::enhance

ZEXPORT ZERR WINAPI IPLBorderRemove(HIPLIMAGE handle, LONG noiseWidth, LPVOID, BOOL* changed, DWORD* milliseconds) {
  using namespace imglib::enhance;
  if (changed == nullptr) return ZERR_NULL;
  *changed = 0;
  if (noiseWidth < 0) return ZERR_BAD_PARAM;
  RunImage image;
  if (ZERR status = RunImage::open(handle, image)) return status;
  const DWORD start = timeGetTime();
  bool any = false;
  const ZERR status = remove_borders(image, static_cast<uint32_t>(noiseWidth), any);
  *changed = any ? 1 : 0;
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
