// The entry that ends a line's last black run.

#include "runs/ree.h"

namespace imglib::runs {

std::optional<size_t> last_run(std::span<const uint16_t> positions, uint32_t width) {
  if (positions.empty()) return std::nullopt;
  if (positions[0] >= width) return 0;
  // Back over the copies of the width to the last real position.
  size_t i = positions.size();
  while (i > 0 && positions[i - 1] >= width) --i;
  if (i == positions.size()) return std::nullopt;  // no copy closes the line
  const size_t last = i - 1;
  // A start (even index) runs to the right edge: its end is the first copy.
  return last % 2 == 0 ? last + 1 : last;
}

}  // namespace imglib::runs
