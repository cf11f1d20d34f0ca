// Finding shaded fields: the page in overlapping bands of blocks, each block
// judged by how regularly its dots repeat across (from the run lines) and,
// when that holds, down (from a raw copy of the band).

#include <algorithm>
#include <new>

#include "core/status.h"
#include "shade.h"

namespace imglib::enhance {
namespace {

// Periods count up to this distance across and below it down.
constexpr int64_t kLongestPeriod = 15;

// Counts of small values with their most frequent one: the value that first
// reached the highest count (0 while nothing is counted).
template <size_t N>
class Histogram {
 public:
  void add(int64_t v) {
    const uint32_t n = ++counts_[size_t(v)];
    if (n > best_) {
      best_ = n;
      mode_ = v;
    }
  }
  int64_t mode() const { return mode_; }
  // The counts of v - 1, v and v + 1 (v at least 1).
  int64_t around(int64_t v) const { return int64_t{counts_[size_t(v) - 1]} + counts_[size_t(v)] + counts_[size_t(v) + 1]; }

 private:
  std::array<uint32_t, N> counts_{};
  uint32_t best_ = 0;
  int64_t mode_ = 0;
};

struct BlockStats {
  Histogram<kMaxDot + 1> dots;
  Histogram<kLongestPeriod + 2> periods;
};

// The block size from the minimum size and the resolution: an eighth of an
// inch or half the minimum, at most two inches, raised to the next multiple
// of 8 above it.
int64_t block_size(uint32_t min_size, uint32_t dpi) {
  const int64_t size = std::min<int64_t>(std::max<int64_t>(min_size / 2, dpi / 8), 2 * int64_t{dpi});
  return (size / 8 + 1) * 8;
}

class ShadeFinder {
 public:
  ShadeFinder(const RunImage& image, const ShadeParams& params, std::vector<ShadeRegion>& regions)
      : image_(image),
        params_(params),
        regions_(regions),
        width_(image.width()),
        height_(image.height()),
        bw_(block_size(params.min_width, image.hdpi())),
        bh_(block_size(params.min_height, image.vdpi())),
        stride_((width_ + 63) / 64),
        row_(image.width()) {}

  ZERR run() {
    try {
      regions_.clear();
      regions_.reserve(kMaxShadeRegions);
      across_.resize(size_t(width_ / bw_ + 1));
      band_.resize(size_t(std::min(bh_, height_) * stride_));
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    for (int64_t top = 0; top < height_; top += bh_ / 4) search_band(top);
    keep_those_on_the_page();
    return ZERR_OK;
  }

 private:
  void search_band(int64_t top) {
    gather_across(top);
    band_loaded_ = false;
    for (size_t k = 0; k < across_.size(); ++k) try_block(top, k);
  }

  // Each block's dot lengths and periods across, from the runs that start in
  // it on the band's lines.
  void gather_across(int64_t top) {
    std::fill(across_.begin(), across_.end(), BlockStats{});
    const int64_t end = std::min(top + bh_, height_);
    for (int64_t y = top; y < end; ++y) {
      const Positions p = image_.line(uint32_t(y));
      for (size_t i = 0; i < p.size(); i += 2) {
        const int64_t s = p[i], e = run_end(p, i, uint32_t(width_));
        const int64_t next = i + 2 < p.size() ? p[i + 2] : width_;
        BlockStats& block = across_[size_t(s / bw_)];
        if (e - s <= params_.dot_width) block.dots.add(e - s);
        if (next - s <= kLongestPeriod) block.periods.add(next - s);
      }
    }
  }

  int64_t percentage(int64_t period) const {
    if (period > 9) return 60;
    return params_.threshold == 0 ? 50 : params_.threshold;
  }

  void try_block(int64_t top, size_t k) {
    const BlockStats& across = across_[k];
    const int64_t period = across.periods.mode();
    if (period == 0) return;
    const int64_t sh = across.periods.around(period), pct = percentage(period);
    const int64_t start = int64_t(k) * bw_;
    if (sh <= 4 || inside_found(top + bh_ / 2, start + bw_ / 2)) return;
    if (sh < bh_ * pct / 100 * (bw_ / period)) return;
    const int64_t end = std::min(start + bw_, width_);
    const BlockStats down = gather_down(top, start, end);
    const int64_t v = down.periods.mode();
    if (v == 0) return;
    const int64_t sv = down.periods.around(v);
    if (sv <= 4 || sv < bw_ * pct / 100 * (bh_ / v) || std::abs(period - v) > 3) return;
    if (regions_.size() >= kMaxShadeRegions) return;
    const ShadeSeed seed{top, start, end, across.dots.mode(), period};
    regions_.push_back({grow_shade_region(image_, seed, bh_, row_), LONG(seed.dot_width), LONG(down.dots.mode())});
  }

  bool inside_found(int64_t y, int64_t x) const {
    return std::any_of(regions_.begin(), regions_.end(), [&](const ShadeRegion& r) {
      return y >= r.rect.top && y <= int64_t{r.rect.top} + r.rect.height && x >= r.rect.left &&
             x <= int64_t{r.rect.left} + r.rect.width;
    });
  }

  // The band's lines inside the image, a bit a pixel; the lines below stay
  // white.
  void load_band(int64_t top) {
    band_lines_ = std::min(bh_, height_ - top);
    std::fill(band_.begin(), band_.end(), 0);
    for (int64_t y = 0; y < band_lines_; ++y) {
      uint64_t* bits = band_.data() + y * stride_;
      const Positions p = image_.line(uint32_t(top + y));
      for (size_t i = 0; i < p.size(); i += 2) set_bit_span(bits, p[i], run_end(p, i, uint32_t(width_)));
    }
    band_loaded_ = true;
  }

  bool black(int64_t x, int64_t y) const {
    return y < band_lines_ && (band_[size_t(y * stride_ + x / 64)] >> (x % 64)) & 1;
  }

  // The block's dot heights and periods down its columns. A column's walk
  // stops at a run that reaches the band's last line.
  BlockStats gather_down(int64_t top, int64_t start, int64_t end) {
    if (!band_loaded_) load_band(top);
    BlockStats down;
    for (int64_t x = start; x < end; ++x) {
      for (int64_t y = 0;;) {
        while (y < band_lines_ && !black(x, y)) ++y;
        if (y >= band_lines_) break;
        const int64_t s = y;
        while (y < bh_ && black(x, y)) ++y;
        if (y == bh_) break;
        if (y - s > params_.dot_height) continue;
        down.dots.add(y - s);
        int64_t next = y;
        while (next < band_lines_ && !black(x, next)) ++next;
        if (next >= band_lines_) next = bh_;
        if (next - s < kLongestPeriod) down.periods.add(next - s);
      }
    }
    return down;
  }

  // Every region brought onto the page; those below the minimum size go.
  void keep_those_on_the_page() {
    for (ShadeRegion& r : regions_) IPLClipAdjust(&r.rect, LONG(width_), LONG(height_));
    std::erase_if(regions_, [&](const ShadeRegion& r) {
      return r.rect.width < int64_t{params_.min_width} || r.rect.height < int64_t{params_.min_height};
    });
  }

  const RunImage& image_;
  const ShadeParams& params_;
  std::vector<ShadeRegion>& regions_;
  const int64_t width_, height_;
  const int64_t bw_, bh_;
  const int64_t stride_;  // words of a band line
  std::vector<BlockStats> across_;
  std::vector<uint64_t> band_;
  int64_t band_lines_ = 0;
  bool band_loaded_ = false;
  BitRow row_;
};

}  // namespace

ZERR find_shade_regions(const RunImage& image, const ShadeParams& params, std::vector<ShadeRegion>& out) {
  try {
    ShadeFinder finder(image, params, out);
    return finder.run();
  } catch (const std::bad_alloc&) {
    out.clear();
    return ZERR_NO_MEMORY;
  }
}

}  // namespace imglib::enhance
