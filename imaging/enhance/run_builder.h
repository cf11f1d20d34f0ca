#pragma once
// Building a line's positions run by run. Runs come in order of their
// starts; empty runs are dropped, and a run that overlaps or touches the one
// before joins it, so the result always ascends strictly. A run reaching the
// width leaves its end out (the line's closing copies end it).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "run_image.h"

namespace imglib::enhance {

class RunBuilder {
 public:
  // Starts a line of `width` in `out` (cleared; its capacity is kept).
  void start(uint32_t width, std::vector<uint16_t>& out) {
    width_ = width;
    out_ = &out;
    out.clear();
  }

  void add(uint32_t s, uint32_t e) {
    e = std::min(e, width_);
    if (e <= s) return;
    std::vector<uint16_t>& p = *out_;
    if (!p.empty() && s <= p.back()) {
      p.back() = static_cast<uint16_t>(std::max<uint32_t>(p.back(), e));
      return;
    }
    p.push_back(static_cast<uint16_t>(s));
    p.push_back(static_cast<uint16_t>(e));
  }

  // Every run of a line, as it is.
  void add_line(Positions p) {
    for (size_t i = 0; i < p.size(); i += 2) add(p[i], run_end(p, i, width_));
  }

  // The positions built; valid until the next start.
  Positions finish() {
    std::vector<uint16_t>& p = *out_;
    if (!p.empty() && p.back() >= width_) p.pop_back();
    return p;
  }

 private:
  uint32_t width_ = 0;
  std::vector<uint16_t>* out_ = nullptr;
};

// Line edits into `out` (which must not be the line's own memory).
// The line with the columns [a, e) white.
Positions clear_span(Positions p, uint32_t a, uint32_t e, uint32_t width, std::vector<uint16_t>& out);
// The line with the columns [a, e) black.
Positions fill_span(Positions p, uint32_t a, uint32_t e, uint32_t width, std::vector<uint16_t>& out);
// The black pixels of both lines.
Positions unite(Positions a, Positions b, uint32_t width, std::vector<uint16_t>& out);

}  // namespace imglib::enhance
