#pragma once
// Vote accumulators and their peak.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frm {

// N 32-bit bins. A vote v of weight w lands at c = v / D + O and adds w to
// the bins c - S to c + S when S < c < N (bins past the last are not kept);
// a frozen accumulator takes no votes. T is the total its owner keeps with
// the votes; reading it gives T × (S + 1).
class FrmAccumulator {
 public:
  // Bins 0, D 1, S 0, not frozen, T 0. Throws std::bad_alloc.
  FrmAccumulator(uint32_t n, int32_t o);

  // The created state again; T keeps its value.
  void reset();

  void vote(int64_t v, uint32_t weight) {
    if (frozen_) return;
    const int64_t c = v / divisor_ + offset_;
    if (c <= spread_ || c >= static_cast<int64_t>(bins_.size())) return;
    const auto last = static_cast<int64_t>(bins_.size()) - 1;
    const int64_t end = c + spread_ < last ? c + spread_ : last;
    for (int64_t b = c - spread_; b <= end; ++b) bins_[static_cast<size_t>(b)] += weight;
  }

  uint32_t bins() const { return static_cast<uint32_t>(bins_.size()); }
  int32_t value_offset() const { return offset_; }
  uint32_t spread() const { return spread_; }
  void set_spread(uint32_t s) { spread_ = s; }
  int32_t divisor() const { return divisor_; }
  void set_divisor(int32_t d) { divisor_ = d != 0 ? d : 1; }
  bool frozen() const { return frozen_; }
  void set_frozen(bool f) { frozen_ = f; }
  uint32_t total() const { return uint32_t{total_} * (spread_ + 1); }
  void set_total(uint16_t t) { total_ = t; }
  uint32_t operator[](uint32_t bin) const { return bins_[bin]; }
  uint32_t* data() { return bins_.data(); }

 private:
  std::vector<uint32_t> bins_;
  int32_t offset_;
  int32_t divisor_ = 1;
  uint32_t spread_ = 0;
  bool frozen_ = false;
  uint16_t total_ = 0;
};

struct FrmPeak {
  uint32_t index = 0;   // p: the first of the highest bins
  uint32_t height = 0;  // m
  uint64_t mass = 0;    // m and the neighbours within 65 % of it
  uint32_t width = 1;   // bins in that run, p included
};

// The peak among bins 0 to N - 3. When m is not 0 and at least twice the
// mean of those bins, its neighbours on both sides join while each holds at
// least m × 65 / 100.
FrmPeak FrmFindPeak(const FrmAccumulator& accumulator);

}  // namespace frm
