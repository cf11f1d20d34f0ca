// A band of display lines of a bitonal page. The page is mapped at a fine
// resolution (the display's, or nScaleGrayBpp times it for gray): every
// source column has its fine position in a table, and every fine row takes
// its source line by one rule, so a display line comes out the same in
// whichever band it falls.

#include "display/run_band.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "bit_reverse.h"
#include "runs/run_reader.h"

namespace imglib::display {
namespace {

constexpr ZERR kBadSize = -95;           // "Bad width and/or length specified"
constexpr ZERR kBadScale = -32378;       // "Invalid scale factors supplied"

// c x 16 / 9 for the counts 0 to 9 of a 3 x 3 cell is (c x this) >> 11,
// in 16 bits.
constexpr uint16_t kNinthsToSixteenths = 3664;
static_assert([] {
  for (unsigned c = 0; c <= 9; ++c) {
    if (((c * kNinthsToSixteenths) >> 11) != c * 16 / 9 || c * kNinthsToSixteenths > 0xFFFF) return false;
  }
  return true;
}());

// The fine rows of the page: source line y covers [T(y), T(y + 1)) with
// T(y) = floor(y x M / N).
struct RowMap {
  uint64_t n, m;
  uint32_t height;

  uint64_t t(uint64_t y) const { return y * m / n; }

  // The source lines [first, last] of fine row f: the first line that lands
  // on it (or, enlarging, the one whose copy it is), and with `all` every
  // line of a reduction's group. False past the last line.
  bool lines(uint64_t f, bool all, uint32_t& first, uint32_t& last) const {
    uint64_t y = (f * n + m - 1) / m;
    if (y >= height || t(y) != f) {
      // Enlarging: a copy of the line before; past the page: nothing.
      if (y == 0) return false;
      --y;
      if (y >= height || f >= t(y + 1)) return false;
    }
    first = last = static_cast<uint32_t>(y);
    if (all && m < n) {
      const uint64_t end = ((f + 1) * n + m - 1) / m;
      last = static_cast<uint32_t>(std::min<uint64_t>(end, height) - 1);
    }
    return true;
  }
};

// The fine position of every source column 0 to width, kept with the values
// it was built for.
const std::vector<uint32_t>& column_table(DisplayCache& cache, uint32_t width, uint32_t n, uint32_t m) {
  if (cache.run_columns.size() != size_t{width} + 1 || cache.run_key[0] != width || cache.run_key[1] != n ||
      cache.run_key[2] != m) {
    cache.run_columns.resize(size_t{width} + 1);
    for (uint32_t x = 0; x <= width; ++x) cache.run_columns[x] = static_cast<uint32_t>(uint64_t{x} * m / n);
    cache.run_key[0] = width;
    cache.run_key[1] = n;
    cache.run_key[2] = m;
  }
  return cache.run_columns;
}

// Sets bits [a, b) of a line, the leftmost pixel in the top bit.
void set_bits(uint8_t* line, uint32_t a, uint32_t b) {
  const uint32_t first = a >> 3, last = (b - 1) >> 3;
  const auto head = static_cast<uint8_t>(0xFFu >> (a & 7));
  const auto tail = static_cast<uint8_t>(0xFF00u >> (((b - 1) & 7) + 1));
  if (first == last) {
    line[first] |= static_cast<uint8_t>(head & tail);
    return;
  }
  line[first] |= head;
  if (last > first + 1) std::memset(line + first + 1, 0xFF, last - first - 1);
  line[last] |= tail;
}

// Spare count entries after a line's, for the masked adds below.
constexpr size_t kSpareCounts = 8;

// Adds `amount` to counts[from] .. counts[to - 1], the whole display pixels
// of a long run, eight at a time (each lane wraps on its own, as a 16-bit
// add does): the last eight through a mask, which keeps the entries past
// `to` (kSpareCounts of them after the line's last) as they are.
inline void add_whole_pixels(uint16_t* counts, uint32_t from, uint32_t to, unsigned amount) {
  alignas(16) static constexpr uint16_t kLanes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const __m128i add = _mm_set1_epi16(static_cast<short>(amount));
  for (; from + 8 <= to; from += 8) {
    auto* p = reinterpret_cast<__m128i*>(counts + from);
    _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), add));
  }
  if (from < to) {
    auto* p = reinterpret_cast<__m128i*>(counts + from);
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes + 8 - (to - from)));
    _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), _mm_and_si128(add, lanes)));
  }
}

// Adds `weight` for every fine column of [a, b) to its display pixel. A
// run that reaches at most into the next display pixel, the usual one, adds
// its two parts without a branch (the second may be 0); `counts` has a spare
// entry after the last pixel for it. A weight known when compiled (`W`, 0
// for one known only at run time) makes its products shifts.
template <unsigned G, unsigned W = 0>
[[gnu::always_inline]] inline void add_counts(uint16_t* counts, uint32_t a, uint32_t b, unsigned weight) {
  const auto times = [weight](uint32_t v) { return W != 0 ? v * W : v * weight; };
  const uint32_t c0 = a / G, c1 = (b - 1) / G;
  const uint32_t split = std::min(b, G * (c0 + 1));
  counts[c0] = static_cast<uint16_t>(counts[c0] + times(split - a));
  if (c1 <= c0 + 1) [[likely]] {
    counts[c0 + 1] = static_cast<uint16_t>(counts[c0 + 1] + times(b - split));
    return;
  }
  add_whole_pixels(counts, c0 + 1, c1, G * weight);
  counts[c1] = static_cast<uint16_t>(counts[c1] + times(b - G * c1));
}

// Calls `take` (a, b) for every black run of a line that is neither mirrored
// nor emphasised, read as RunReader reads it, mapped through the fine
// positions of the columns and cut to the band's fine columns [left, right),
// in band columns. Such runs map in order onto runs that cannot overlap: only
// the band's edges cut them, and the first run past its right edge ends the
// line. The fine positions ascend, so a run whose end lies left of its start
// maps to nothing, as an empty one does.
template <class Take>
[[gnu::always_inline]] inline void walk_plain_runs(std::span<const uint16_t> positions, uint32_t width,
                                                   const uint32_t* fine, uint32_t left, uint32_t right, Take take) {
  const uint16_t* p = positions.data();
  const size_t pairs = positions.size() / 2;
  if (left == 0 && right >= fine[width]) {
    // The band holds the whole line: nothing to cut.
    for (size_t k = 0; k < pairs; ++k, p += 2) {
      const uint32_t s = p[0];
      if (s >= width) return;
      const uint32_t fs = fine[s], fe = fine[std::min<uint32_t>(p[1], width)];
      if (fs < fe) take(fs, fe);
    }
    return;
  }
  for (size_t k = 0; k < pairs; ++k, p += 2) {
    const uint32_t s = p[0];
    if (s >= width) return;
    const uint32_t fs = std::max(fine[s], left), fe = std::min(fine[std::min<uint32_t>(p[1], width)], right);
    if (fs < fe) {
      take(fs - left, fe - left);
    } else if (fs >= right) {
      return;
    }
  }
}

// Adds `weight` times the sub-pixels of a plain line's runs (as
// walk_plain_runs reads them) to the counts of the band's display pixels.
template <unsigned G>
void add_plain_runs(std::span<const uint16_t> positions, uint32_t width, const uint32_t* fine, uint32_t left,
                    uint32_t right, unsigned weight, uint16_t* counts) {
  // Most lines count once or twice.
  if (weight == 1) {
    walk_plain_runs(positions, width, fine, left, right,
                    [=](uint32_t a, uint32_t b) { add_counts<G, 1>(counts, a, b, 1); });
    return;
  }
  if (weight == 2) {
    walk_plain_runs(positions, width, fine, left, right,
                    [=](uint32_t a, uint32_t b) { add_counts<G, 2>(counts, a, b, 2); });
    return;
  }
  walk_plain_runs(positions, width, fine, left, right,
                  [=](uint32_t a, uint32_t b) { add_counts<G>(counts, a, b, weight); });
}

// The palette index of each of `width` pixels' counts of g x g cells,
// clearing the counts (and the spare entries after them) for the next line.
__attribute__((target_clones("avx2", "default"))) void levels_of_counts(uint16_t* __restrict counts, uint32_t width,
                                                                        unsigned g, uint8_t* __restrict line) {
  const auto cell = static_cast<uint16_t>(g * g);
  // A level a sub-pixel for 2 x 2 and 4 x 4 cells; 3 x 3 cells spread
  // their 10 counts over 17 levels (count x 16 / 9, the product below).
  const uint16_t scale = g == 3 ? kNinthsToSixteenths : 2048;
  for (uint32_t x = 0; x < width; ++x) {
    const uint16_t c = std::min(counts[x], cell);
    counts[x] = 0;
    line[x] = static_cast<uint8_t>(kGrayBase + (static_cast<uint16_t>(c * scale) >> 11));
  }
  counts[width] = 0;
  counts[width + 1] = 0;
}

class BandReader {
 public:
  BandReader(const RunPage& page, DisplayCache& cache, const BandRequest& r, uint8_t* buffer, size_t line_bytes)
      : page_(page), cache_(cache), r_(r), buffer_(buffer), line_bytes_(line_bytes) {}

  ZERR run() {
    g_ = r_.gray == 0 ? 1u : r_.gray;
    width_ = static_cast<uint32_t>(r_.rect.right - r_.rect.left);
    height_ = static_cast<uint32_t>(r_.rect.bottom - r_.rect.top);
    left_ = static_cast<uint32_t>(r_.rect.left) * g_;
    right_ = static_cast<uint32_t>(r_.rect.right) * g_;
    columns_ = &column_table(cache_, page_.width, r_.hN, r_.hM * g_);
    rows_ = RowMap{r_.vN, uint64_t{r_.vM} * g_, page_.height};
    if (r_.gray != 0) {
      cache_.counts.assign(size_t{width_} + 2 + kSpareCounts, 0);
    }
    for (uint32_t i = 0; i < height_; ++i) {
      uint8_t* line = buffer_ + (r_.fill_reverse ? height_ - 1 - i : i) * line_bytes_;
      if (r_.gray != 0) {
        gray_line(static_cast<uint32_t>(r_.rect.top) + i, line);
      } else {
        bw_line(static_cast<uint32_t>(r_.rect.top) + i, line);
      }
    }
    return ZERR_OK;
  }

 private:
  // Calls `take` (a, b) for every mapped black run of source line y within
  // the band, in band columns, each starting at or after the previous end.
  template <class Take>
  void for_each_run(uint32_t y, Take take) {
    const uint32_t physical = r_.mirror ? page_.height - 1 - y : y;
    runs::RunReader reader(page_.positions(physical), page_.width);
    runs::Run run;
    const std::vector<uint32_t>& cols = *columns_;
    uint32_t prev_end = 0;
    const auto map = [&](uint32_t s, uint32_t e) {
      uint32_t fs = cols[s], fe = cols[e];
      if (fe <= fs) {
        if (!r_.horz_emphasis || fs == 0) return;
        fe = fs + 1;
      }
      fs = std::max({fs, prev_end, left_});
      fe = std::min(fe, right_);
      if (fe > prev_end) prev_end = fe;
      if (fs < fe) take(fs - left_, fe - left_);
    };
    if (!r_.mirror && !r_.horz_emphasis) {
      walk_plain_runs(page_.positions(physical), page_.width, cols.data(), left_, right_, take);
      return;
    }
    if (!r_.mirror) {
      while (reader.next(run)) map(run.start, run.end);
      return;
    }
    // Mirrored: [s, e) becomes [W - e, W - s), the runs in reverse order.
    std::vector<uint32_t>& held = cache_.runs;
    held.clear();
    while (reader.next(run)) {
      held.push_back(page_.width - run.end);
      held.push_back(page_.width - run.start);
    }
    for (size_t k = held.size(); k >= 2; k -= 2) map(held[k - 2], held[k - 1]);
  }

  void bw_line(uint32_t row, uint8_t* line) {
    std::memset(line, 0, line_bytes_);
    uint32_t first = 0, last = 0;
    if (!rows_.lines(row, r_.vert_emphasis, first, last)) {
      if (r_.invert) std::memset(line, 0xFF, line_bytes_);
      return;
    }
    for (uint32_t y = first; y <= last; ++y) for_each_run(y, [line](uint32_t a, uint32_t b) { set_bits(line, a, b); });
    const size_t bytes = (size_t{width_} + 7) / 8;
    if (!r_.msb_first) {
      for (size_t k = 0; k < bytes; ++k) line[k] = kBitReversedBytes[line[k]];
    }
    if (r_.invert) {
      for (size_t k = 0; k < line_bytes_; ++k) line[k] = static_cast<uint8_t>(~line[k]);
    }
  }

  void gray_line(uint32_t row, uint8_t* line) {
    uint16_t* counts = cache_.counts.data();
    // The fine rows of the display line, a line that covers several of
    // them counted once with their number as its weight.
    uint32_t pending = UINT32_MAX;
    unsigned weight = 0;
    const auto flush = [&] {
      if (weight != 0) add_line(pending, weight, counts);
      weight = 0;
    };
    for (unsigned k = 0; k < g_; ++k) {
      uint32_t first = 0, last = 0;
      if (!rows_.lines(uint64_t{row} * g_ + k, r_.vert_emphasis, first, last)) break;
      for (uint32_t y = first; y <= last; ++y) {
        if (y != pending) {
          flush();
          pending = y;
        }
        ++weight;
      }
    }
    flush();
    to_levels(counts, line);
  }

  void to_levels(uint16_t* counts, uint8_t* line) const {
    levels_of_counts(counts, width_, g_, line);
    std::memset(line + width_, kGrayBase, line_bytes_ - width_);
  }

  void add_line(uint32_t y, unsigned weight, uint16_t* counts) {
    if (!r_.mirror && !r_.horz_emphasis) {
      const auto positions = page_.positions(y);
      const uint32_t* fine = columns_->data();
      switch (g_) {
        case 2: return add_plain_runs<2>(positions, page_.width, fine, left_, right_, weight, counts);
        case 3: return add_plain_runs<3>(positions, page_.width, fine, left_, right_, weight, counts);
        default: return add_plain_runs<4>(positions, page_.width, fine, left_, right_, weight, counts);
      }
    }
    switch (g_) {
      case 2:
        for_each_run(y, [&](uint32_t a, uint32_t b) { add_counts<2>(counts, a, b, weight); });
        break;
      case 3:
        for_each_run(y, [&](uint32_t a, uint32_t b) { add_counts<3>(counts, a, b, weight); });
        break;
      default:
        for_each_run(y, [&](uint32_t a, uint32_t b) { add_counts<4>(counts, a, b, weight); });
        break;
    }
  }

  const RunPage& page_;
  DisplayCache& cache_;
  const BandRequest& r_;
  uint8_t* buffer_;
  size_t line_bytes_;
  unsigned g_ = 1;
  uint32_t width_ = 0, height_ = 0, left_ = 0, right_ = 0;
  const std::vector<uint32_t>* columns_ = nullptr;
  RowMap rows_{1, 1, 0};
};

}  // namespace

ZERR read_band(const RunPage& page, DisplayCache& cache, const BandRequest& request, uint8_t* buffer,
               size_t line_bytes) {
  const RECT& r = request.rect;
  if (r.right <= r.left || r.bottom <= r.top) return kBadSize;
  if (buffer == nullptr || r.left < 0 || r.top < 0) return ZERR_BAD_PARAM;
  if (request.hN == 0 || request.hM == 0 || request.vN == 0 || request.vM == 0) return kBadScale;
  if (request.gray != 0 && (request.gray < 2 || request.gray > 4)) return ZERR_BAD_PARAM;
  const auto width = static_cast<uint32_t>(r.right - r.left);
  if (page.width > kMaxDisplayWidth || width > kMaxDisplayWidth || static_cast<uint32_t>(r.right) > kMaxDisplayWidth) {
    return kBadScale;
  }
  const size_t needed = request.gray != 0 ? width : (size_t{width} + 7) / 8;
  if (line_bytes < needed) return ZERR_BAD_PARAM;
  try {
    return BandReader(page, cache, request, buffer, line_bytes).run();
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
}

}  // namespace imglib::display
