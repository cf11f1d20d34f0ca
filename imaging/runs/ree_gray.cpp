// Black pixels counted into groups of four columns, for gray display.

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

// Walks the black runs and adds to each group the pixels a run has in it, on top of what the byte
// already holds, so lines can be summed. Malformed positions are reported after the loop, with the
// runs before them already added.
ZERR accumulate_gray(std::span<uint8_t> sums, std::span<const uint16_t> positions, uint32_t width,
                     unsigned weight) {
  if (sums.size() < (size_t{width} + 3) / 4) return ZERR_BUFFER_SMALL;
  const auto add = [&](size_t group, unsigned pixels) {
    sums[group] = static_cast<uint8_t>(sums[group] + pixels * weight);
  };
  RunReader reader(positions, width);
  Run run;
  while (reader.next(run)) {
    if (run.end <= run.start) continue;
    const size_t g0 = run.start >> 2;
    const size_t g1 = (run.end - 1) >> 2;
    if (g0 == g1) {
      add(g0, run.end - run.start);
      continue;
    }
    // Run [2, 9) adds 2 pixels to group 0, 4 to group 1 and 1 to group 2.
    add(g0, 4 - (run.start & 3));
    for (size_t g = g0 + 1; g < g1; ++g) add(g, 4);
    add(g1, ((run.end - 1) & 3) + 1);
  }
  return reader.broken() ? ZERR_BAD_DATA : ZERR_OK;
}

}  // namespace imglib::runs
