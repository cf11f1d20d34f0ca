// Growing a shaded region from the block that seeded it: sideways along the
// dots of its middle line while the gaps between them stay narrow, then up
// and down in half periods while windows of lines keep enough black.

#include <algorithm>
#include <bit>
#include <limits>

#include "shade.h"

namespace imglib::enhance {

namespace {

// The bits [x, x + n) of a word, n from 1 to 64 - x % 64.
uint64_t word_mask(uint32_t x, uint32_t n) { return (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << (x % 64); }

}  // namespace

void set_bit_span(uint64_t* words, uint32_t s, uint32_t e) {
  for (uint32_t x = s; x < e;) {
    const uint32_t word_end = std::min(e, (x / 64 + 1) * 64);
    words[x / 64] |= word_mask(x, word_end - x);
    x = word_end;
  }
}

void BitRow::add_span(uint32_t s, uint32_t e) { set_bit_span(words_.data(), s, std::min(e, width_)); }

uint32_t BitRow::count(uint32_t s, uint32_t e) const {
  e = std::min(e, width_);
  uint32_t total = 0;
  for (uint32_t x = s; x < e;) {
    const uint32_t word_end = std::min(e, (x / 64 + 1) * 64);
    total += uint32_t(std::popcount(words_[x / 64] & word_mask(x, word_end - x)));
    x = word_end;
  }
  return total;
}

void BitRow::runs(std::vector<std::pair<uint32_t, uint32_t>>& out) const {
  out.clear();
  // The first pixel at or after x that is black (or white), the width when
  // there is none; the pixels past the width are white.
  auto next = [&](uint32_t x, bool black) {
    for (size_t k = x / 64; k < words_.size(); ++k) {
      uint64_t w = black ? words_[k] : ~words_[k];
      if (k == x / 64) w &= ~uint64_t{0} << (x % 64);
      if (w != 0) return std::min(uint32_t(k * 64 + size_t(std::countr_zero(w))), width_);
    }
    return width_;
  };
  for (uint32_t x = next(0, true); x < width_; x = next(x, true)) {
    const uint32_t e = next(x, false);
    out.emplace_back(x, e);
    x = e;
  }
}

namespace {

using Runs = std::vector<std::pair<uint32_t, uint32_t>>;

// Lines [top, top + count) of the image ORed into `row`; lines outside the
// image are white.
void or_lines(const RunImage& image, int64_t top, int64_t count, BitRow& row) {
  row.clear();
  const int64_t end = std::min<int64_t>(top + count, image.height());
  for (int64_t y = std::max<int64_t>(top, 0); y < end; ++y) row.add_line(image.line(uint32_t(y)));
}

// The left edge: from the line's first run, a white gap wider than `gap`
// behind a run that ends before a makes the next run the start.
int64_t left_edge(const Runs& runs, int64_t a, int64_t gap, int64_t width) {
  size_t start = 0;
  for (size_t i = 0; i < runs.size() && runs[i].second < a; ++i) {
    const int64_t next = i + 1 < runs.size() ? runs[i + 1].first : width;
    if (next - runs[i].second > gap) start = i + 1;
  }
  return start < runs.size() ? std::min<int64_t>(runs[start].first, a) : a;
}

// The right edge: the runs about the block's middle [a, b), then every run
// that follows across a white gap of at most `gap`.
int64_t right_edge(const Runs& runs, int64_t a, int64_t b, int64_t gap, int64_t width) {
  auto first_ending_from = [&](int64_t x) {
    return size_t(std::find_if(runs.begin(), runs.end(), [&](const auto& r) { return r.second >= x; }) -
                  runs.begin());
  };
  const size_t k = first_ending_from(a);
  if (k == runs.size() || runs[k].second == width) return b;
  int64_t edge = 0;
  size_t next = 0;
  if (runs[k].second >= b) {
    edge = runs[k].second;
    next = k + 1;
  } else {
    next = first_ending_from(b);
    edge = runs[next - 1].second;
    if (next == runs.size() || runs[next].second == width) return edge;
  }
  for (; next < runs.size() && runs[next].first - edge <= gap; ++next) edge = runs[next].second;
  return edge;
}

LONG to_long(int64_t v) {
  return LONG(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

IPLClipRect grow_shade_region(const RunImage& image, const ShadeSeed& seed, int64_t band_height, BitRow& row) {
  const int64_t width = image.width(), height = image.height();
  const int64_t period = seed.period, dot = seed.dot_width;
  const int64_t centre = seed.band_top + band_height / 2;
  const int64_t middle = seed.block_start + (seed.block_end - seed.block_start) / 2;
  const int64_t a = middle - 4, b = std::min(middle + 4, width);
  const int64_t gap = 2 * (period - dot);

  Runs runs;
  or_lines(image, centre, dot + 2, row);
  row.runs(runs);
  const int64_t left = left_edge(runs, a, gap, width), right = right_edge(runs, a, b, gap, width);
  const int64_t expected = dot * ((right - left) / period) * 75 / 100;

  // A window of lines from `line` down holds enough black between the edges.
  const int64_t window = period - dot < 2 ? 3 : period - dot + 1;
  auto dense = [&](int64_t line) {
    or_lines(image, line, window, row);
    return row.count(uint32_t(std::clamp<int64_t>(left, 0, width)), uint32_t(std::clamp<int64_t>(right, 0, width))) >=
           expected;
  };
  // A period of 1 would never move.
  const int64_t step = std::max<int64_t>(period / 2, 1);
  int64_t top = centre;
  for (int64_t line = centre; dense(line); line -= step) {
    top = line;
    if (line - step <= 0) {
      top = 0;
      break;
    }
  }
  int64_t extent = band_height / 2;
  for (int64_t line = centre; dense(line); line += step) {
    extent = line - top;
    if (line + step >= height) {
      extent = height - top;
      break;
    }
  }

  const int64_t margin = period / 2 + 3;
  if (top > margin) top -= margin;
  const int64_t region_left = left > 4 ? left - 4 : left;
  return {to_long(top), to_long(region_left), to_long(right - left + 8),
          to_long(extent + 2 * (period / 2) + 6)};
}

}  // namespace imglib::enhance
