// The straight cut: bands whitened, left and right borders cut at their
// modal edges, lines that cross the cut column handled block by block.

#include "straight_cut.h"

#include <algorithm>
#include <vector>

namespace bdr {
namespace {

// Consecutive lines black at the cut column, first to last.
struct Block {
  bool pending = false;
  int64_t first = 0;
  int64_t last = 0;
};

struct Cut {
  Page& page;
  int64_t lo, hi;  // the lines of the passes
  int64_t column;  // Ll or Lr
  std::vector<uint32_t> at;     // per block line: the crossing run
  std::vector<int64_t> edge;    // per block line: E or S

  // Whether the block's crossing edges move by more than a column between
  // neighbouring lines somewhere.
  bool jumps() const {
    for (size_t i = 1; i < edge.size(); ++i) {
      if (std::abs(edge[i] - edge[i - 1]) > 1) return true;
    }
    return false;
  }
  int64_t spread() const {
    const auto [lo_it, hi_it] = std::minmax_element(edge.begin(), edge.end());
    return *hi_it - *lo_it;
  }
  // The line above (below) the block, when there is one to look at.
  bool touched(const Block& b, int64_t above_a, int64_t above_b, int64_t below_a, int64_t below_b, int64_t d) const {
    const uint32_t h = page.height(), w = page.width();
    if (b.first > 0 && touches(page.line(static_cast<uint32_t>(b.first - 1)), above_a, above_b, 1, d, w)) return true;
    return b.last < int64_t{h} - 2 && touches(page.line(static_cast<uint32_t>(b.last + 1)), below_a, below_b, 1, d, w);
  }

  // The crossing run of every line of the block, and its edge.
  template <typename Crossing>
  void measure(const Block& b, Crossing crossing) {
    at.clear();
    edge.clear();
    for (int64_t y = b.first; y <= b.last; ++y) {
      const auto [i, e] = crossing(page.line(static_cast<uint32_t>(y)));
      at.push_back(static_cast<uint32_t>(i));
      edge.push_back(e);
    }
  }

  // Runs the pass line by line; `black` tells whether a line is black at the
  // column (and otherwise edits it), `process` treats a finished block.
  template <typename Black, typename Process>
  void pass(Black black, Process process) {
    Block block;
    for (int64_t y = lo; y <= hi; ++y) {
      for (;;) {
        if (black(static_cast<uint32_t>(y), block.pending)) {
          const bool was_pending = block.pending;
          if (!block.pending) block = {true, y, y};
          block.last = y;
          // A block opened on the last line of the range stays as it is.
          if (was_pending && y == hi) {
            process(block);
            block.pending = false;
          }
          break;
        }
        if (!block.pending) break;  // the line was edited as white
        process(block);
        block.pending = false;  // and the line is looked at again
      }
    }
  }

  void left_pass() {
    const int64_t ll = column;
    auto crossing = [&](ConstLine line) {
      size_t i = 0;
      while (i < line.size() && line[i].end <= ll) ++i;
      return i;
    };
    auto black = [&](uint32_t y, bool pending) {
      const ConstLine line = page.line(y);
      const size_t i = crossing(line);
      if (i < line.size() && line[i].start < ll) return true;
      if (!pending) page.erase(y, 0, i);  // every run ending at or before Ll
      return false;
    };
    auto process = [&](const Block& b) {
      const int64_t c = ll + 1;
      measure(b, [&](ConstLine line) {  // E: the end of the run crossing Ll
        size_t i = 0;
        while (i < line.size() && line[i].end < c) ++i;
        return std::pair<size_t, int64_t>{i, line[i].end};
      });
      const bool cut = spread() <= 3 || touched(b, c + 1, edge.front(), c + 1, edge.back(), c) || jumps();
      for (int64_t y = b.first; y <= b.last; ++y) {
        const uint32_t line_y = static_cast<uint32_t>(y);
        const size_t i = at[static_cast<size_t>(y - b.first)];
        Line line = page.line(line_y);
        if (cut) {  // A: the black from Ll on stays
          line[i].start = static_cast<uint16_t>(ll);
          page.erase(line_y, 0, i);
        } else {  // B: the crossing goes whole
          for (Run& r : line) {
            if (r.start < c) r.end = r.start;
          }
        }
      }
    };
    pass(black, process);
  }

  void right_pass() {
    const uint32_t w = page.width();
    const int64_t lr = column;
    // The last run that starts left of Lr, or -1.
    auto crossing = [&](ConstLine line) {
      int64_t j = static_cast<int64_t>(line.size()) - 1;
      while (j >= 0 && line[static_cast<size_t>(j)].start >= lr) --j;
      return j;
    };
    auto black = [&](uint32_t y, bool pending) {
      const ConstLine line = page.line(y);
      const int64_t j = crossing(line);
      if (j >= 0) {
        const Run r = line[static_cast<size_t>(j)];
        if (r.start != r.end && (r.end > lr || (r.end == lr && r.end == w))) return true;
      }
      if (!pending) page.keep(y, static_cast<size_t>(j + 1));  // every run after it
      return false;
    };
    auto process = [&](const Block& b) {
      const int64_t c = lr;
      measure(b, [&](ConstLine line) {  // S: the start of the run crossing Lr
        const auto j = static_cast<size_t>(crossing(line));
        return std::pair<size_t, int64_t>{j, line[j].start};
      });
      const bool cut = spread() <= 3 || touched(b, edge.front(), c - 1, edge.back(), c - 1, c) || jumps();
      for (int64_t y = b.first; y <= b.last; ++y) {
        const uint32_t line_y = static_cast<uint32_t>(y);
        const size_t j = at[static_cast<size_t>(y - b.first)];
        Line line = page.line(line_y);
        if (cut) {  // A: the black up to c stays
          line[j].end = static_cast<uint16_t>(c);
          page.keep(line_y, j + 1);
        } else {  // B: from the crossing run on, nothing stays
          for (size_t k = j; k < line.size(); ++k) line[k].end = line[k].start;
        }
      }
    };
    pass(black, process);
  }
};

}  // namespace

bool touches(ConstLine line, int64_t a, int64_t b, int64_t m, int64_t d, uint32_t width) {
  for (const Run r : line) {
    if (r.start == width && r.end == width) break;
    if (a - m <= r.start && r.start <= b + m && r.start < d) return true;
    if (a - m <= r.end && r.end <= b + m) return true;
  }
  return false;
}

ZERR straight_cut(Page& page, Gap g) {
  const int64_t h = page.height(), w = page.width();
  if (h == 0 || w == 0) return ZERR_OK;
  const int64_t half = g / 2;
  const int64_t top = first_content_line(page, g) + half;
  const int64_t bottom = last_content_line(page, g) - half;
  EdgeMode left, right;
  if (ZERR status = left_edge_mode(page, g, top, bottom, 1, left)) return status;
  if (ZERR status = right_edge_mode(page, g, top, bottom, 1, right)) return status;
  if (top != 0 || bottom != h - 1) {
    for (int64_t y = 0; y <= std::min(top, h - 1); ++y) page.keep(static_cast<uint32_t>(y), 0);
    for (int64_t y = std::max<int64_t>(bottom, 0); y < h; ++y) page.keep(static_cast<uint32_t>(y), 0);
  }
  if (left.column == 0 && right.column == w) return ZERR_OK;
  const int64_t lo = std::max<int64_t>(top + 1, 0), hi = std::min(bottom - 1, h - 1);
  Cut left_cut{page, lo, hi, std::min(left.column + half, w - 1), {}, {}};
  left_cut.left_pass();
  Cut right_cut{page, lo, hi, std::max<int64_t>(right.column - half, 0), {}, {}};
  right_cut.right_pass();
  return ZERR_OK;
}

}  // namespace bdr
