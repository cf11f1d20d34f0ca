// The black run at or after a column.

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

BlackRun find_black_run(std::span<const uint16_t> positions, uint32_t a, uint32_t b, uint32_t width) {
  const uint32_t limit = b < a ? a : b;
  RunReader reader(positions, width);
  Run run;
  while (reader.next(run)) {
    if (run.end < a) continue;
    if (run.start > limit) break;
    return {true, static_cast<uint16_t>(run.start), static_cast<uint16_t>(run.end), run.index};
  }
  return {};
}

}  // namespace imglib::runs
