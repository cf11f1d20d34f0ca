// Chains, border lines, content lines and edge modes.

#include "line_model.h"

#include <algorithm>
#include <new>
#include <vector>

namespace bdr {

LeftChain left_chain(ConstLine line, Gap g, uint32_t width) {
  LeftChain chain;
  if (line.empty() || line[0].start > g) return chain;
  chain.exists = true;
  chain.end = line[0].end;
  size_t i = 1;
  for (; i < line.size() && int64_t{line[i].start} - chain.end <= g; ++i) chain.end = line[i].end;
  chain.next = i;
  chain.to_edge = i == line.size() && int64_t{width} - chain.end <= g;
  return chain;
}

RightChain right_chain(ConstLine line, Gap g, uint32_t width) {
  RightChain chain{false, width, 0};
  if (line.empty() || int64_t{width} - line.back().end > g) return chain;
  size_t i = line.size() - 1;
  while (i > 0 && int64_t{line[i].start} - line[i - 1].end <= g) --i;
  chain.exists = true;
  chain.start = line[i].start;
  chain.first = i;
  return chain;
}

bool border_line(ConstLine line, Gap g, uint32_t width) {
  if (line.empty()) return int64_t{width} <= g;
  const LeftChain chain = left_chain(line, g, width);
  return chain.exists && chain.to_edge;
}

int64_t first_content_line(const Page& page, Gap g) {
  for (uint32_t y = 0; y < page.height(); ++y) {
    if (!border_line(page.line(y), g, page.width())) return y;
  }
  return page.height();
}

int64_t last_content_line(const Page& page, Gap g) {
  for (uint32_t y = page.height(); y-- > 0;) {
    if (!border_line(page.line(y), g, page.width())) return y;
  }
  return page.height();
}

namespace {

// Counters 0 to the width, one added for each line from first to last
// (clipped to the page) at the column `column` gives for it, none where it
// gives a negative one. -9 when the table cannot be had.
template <typename Column>
ZERR tally(const Page& page, int64_t first, int64_t last, std::vector<uint32_t>& count, Column column) {
  try {
    count.assign(size_t{page.width()} + 1, 0);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  const int64_t to = std::min<int64_t>(last, int64_t{page.height()} - 1);
  for (int64_t y = std::max<int64_t>(first, 0); y <= to; ++y) {
    const int64_t c = column(page.line(static_cast<uint32_t>(y)));
    if (c >= 0) ++count[static_cast<size_t>(c)];
  }
  return ZERR_OK;
}

}  // namespace

ZERR left_edge_mode(const Page& page, Gap g, int64_t first, int64_t last, uint32_t window, EdgeMode& out) {
  const uint32_t w = page.width();
  std::vector<uint32_t> count;
  const ZERR status = tally(page, first, last, count, [&](ConstLine line) -> int64_t {
    const int64_t start = line.empty() ? w : line[0].start;
    if (start > g) return 0;       // no left border
    if (line.empty()) return -1;  // a white line no wider than g
    const LeftChain chain = left_chain(line, g, w);
    return chain.to_edge ? -1 : int64_t{chain.end};
  });
  if (status != ZERR_OK) return status;
  // The window at p covers p to p + window - 1; the leftmost greatest sum
  // wins, as only a greater sum replaces the best.
  out = {};
  const int64_t n = int64_t{w} + 1;
  if (window == 0 || window > n) return ZERR_OK;
  int64_t sum = 0;
  for (int64_t i = 0; i < window; ++i) sum += count[i];
  for (int64_t p = 0; p + window <= n; ++p) {
    if (p > 0) sum += int64_t{count[p + window - 1]} - count[p - 1];
    if (sum > out.support) out = {p, static_cast<uint32_t>(sum)};
  }
  return ZERR_OK;
}

ZERR right_edge_mode(const Page& page, Gap g, int64_t first, int64_t last, uint32_t window, EdgeMode& out) {
  const uint32_t w = page.width();
  std::vector<uint32_t> count;
  const ZERR status = tally(page, first, last, count, [&](ConstLine line) -> int64_t {
    const RightChain chain = right_chain(line, g, w);
    if (!chain.exists) return w;  // no right border
    return chain.first > 0 ? int64_t{chain.start} : -1;
  });
  if (status != ZERR_OK) return status;
  // The window at p covers p - window + 1 to p; the rightmost greatest wins.
  out = {};
  if (window == 0 || window > w) return ZERR_OK;
  int64_t sum = 0;
  for (int64_t i = 0; i < window; ++i) sum += count[w - i];
  for (int64_t p = w; p >= int64_t{window}; --p) {
    if (p < int64_t{w}) sum += int64_t{count[p - window + 1]} - count[p + 1];
    if (sum > out.support) out = {p, static_cast<uint32_t>(sum)};
  }
  return ZERR_OK;
}

}  // namespace bdr
