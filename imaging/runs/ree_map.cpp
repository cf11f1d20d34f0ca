// Positions of a line mapped through a column table (scaling, display).

#include <algorithm>

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

// Carries the black runs of a source line over to a destination line by looking up their start and
// end columns in a table. RunReader supplies the runs, which are clamped to dst_width and joined
// to the previous output run where they touch it. Copies of dst_width then close the list.
ZERR map_positions(std::span<const uint16_t> table, std::span<const uint16_t> src, std::span<uint16_t> dst,
                   uint32_t src_width, uint32_t dst_width, uint32_t first_column, ShortRuns mode) {
  if (src_width > kMaxWidth || dst_width > kMaxWidth || table.size() < src_width) return ZERR_BAD_PARAM;
  size_t o = 0;
  uint32_t prev_end = 0;
  bool have_run = false;
  RunReader reader(src, src_width);
  Run run;
  while (reader.next(run)) {
    if (run.end <= first_column) continue;
    const uint32_t start = std::min<uint32_t>(table[run.start], dst_width);
    // A run may end at src_width, one past the last entry the table must have, so that end becomes
    // dst_width without a lookup.
    uint32_t end = run.end >= src_width ? dst_width : std::min<uint32_t>(table[run.end], dst_width);
    const bool last = run.end >= src_width || end >= dst_width;
    if (start >= dst_width) break;
    // Without this test a kept run that maps to nothing at the left edge would be widened to [0,
    // 1).
    if (start == 0 && end == 0) {
      if (last) break;
      continue;
    }
    if (end <= start) {
      if (mode == ShortRuns::drop) {
        if (last) break;
        continue;
      }
      // Kept runs are widened before joining, so a thin run right after
      // another still shows.
      end = start + 1;
    }
    if (have_run && start <= prev_end) {
      if (end > prev_end) dst[o - 1] = static_cast<uint16_t>(prev_end = end);
    } else {
      if (dst.size() < o + 2) return ZERR_BUFFER_SMALL;
      dst[o++] = static_cast<uint16_t>(start);
      dst[o++] = static_cast<uint16_t>(prev_end = end);
      have_run = true;
    }
    if (last || end >= dst_width) break;
  }
  if (reader.broken()) return ZERR_BAD_DATA;
  if (dst.size() < o + kMinCopies) return ZERR_BUFFER_SMALL;
  std::fill_n(dst.begin() + static_cast<std::ptrdiff_t>(o), kMinCopies, static_cast<uint16_t>(dst_width));
  return ZERR_OK;
}

}  // namespace imglib::runs
