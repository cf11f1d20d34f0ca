#pragma once
// Walks the black runs of a position list, shared by every reader of
// run-transition lines so that they all stop at the same place.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace imglib::runs {

struct Run {
  uint32_t start;
  uint32_t end;  // within [start, width]
  size_t index;  // entry of the start
};

class RunReader {
 public:
  RunReader(std::span<const uint16_t> positions, uint32_t width) : p_(positions), width_(width) {}

  // The next black run. False at a run start at or beyond the width (the end
  // of the line) or where the list ends first (then broken() is true). An end
  // beyond the width stops at it; one before its start gives an empty run.
  bool next(Run& run) {
    if (i_ >= p_.size()) {
      broken_ = true;
      return false;
    }
    const uint32_t start = p_[i_];
    if (start >= width_) return false;
    if (i_ + 1 >= p_.size()) {
      broken_ = true;
      return false;
    }
    run = {start, std::clamp<uint32_t>(p_[i_ + 1], start, width_), i_};
    i_ += 2;
    return true;
  }

  bool broken() const { return broken_; }

 private:
  std::span<const uint16_t> p_;
  uint32_t width_;
  size_t i_ = 0;
  bool broken_ = false;
};

}  // namespace imglib::runs
