// Accumulators and the peak search.

#include "accumulator.h"

#include <algorithm>

namespace frm {

// Sets up and clears the vote bins, then finds their peak: one pass takes the maximum and the sum,
// and two walks outwards from the maximum gather its neighbours.
FrmAccumulator::FrmAccumulator(uint32_t n, int32_t o) : bins_(n, 0), offset_(o) {}

void FrmAccumulator::reset() {
  std::fill(bins_.begin(), bins_.end(), 0);
  divisor_ = 1;
  spread_ = 0;
  frozen_ = false;
}

FrmPeak FrmFindPeak(const FrmAccumulator& a) {
  FrmPeak peak;
  // With fewer than 3 bins the unsigned bins() - 3 would wrap round.
  if (a.bins() < 3) return peak;
  const uint32_t last = a.bins() - 3;
  uint64_t sum = 0;
  for (uint32_t b = 0; b <= last; ++b) {
    sum += a[b];
    if (a[b] > peak.height) {
      peak.height = a[b];
      peak.index = b;
    }
  }
  peak.mass = peak.height;
  const uint64_t mean = sum / (a.bins() - 2);
  if (peak.height == 0 || peak.height < 2 * mean) return peak;
  // Widened to 64 bits so the product cannot overflow; a height of 10 gives 6.
  const uint64_t threshold = uint64_t{peak.height} * 65 / 100;
  for (uint32_t b = peak.index; b > 0 && a[b - 1] >= threshold; --b) {
    peak.mass += a[b - 1];
    ++peak.width;
  }
  for (uint32_t b = peak.index + 1; b <= last && a[b] >= threshold; ++b) {
    peak.mass += a[b];
    ++peak.width;
  }
  return peak;
}

}  // namespace frm
