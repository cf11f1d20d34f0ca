#pragma once
// Shade removal: fields printed as a regular grid of small dots, found by the
// periods of their dots across and down, and their dots removed while the
// strokes over them stay.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "ipl/process.h"
#include "run_image.h"

namespace imglib::enhance {

struct ShadeParams {
  uint32_t dot_width = 0;   // dot limits, 0 to kMaxDot
  uint32_t dot_height = 0;
  uint32_t horz_adjust = 0;
  uint32_t vert_adjust = 0;
  int64_t threshold = 0;    // percent of the expected dots; 0 takes 50
  uint32_t min_width = 0;
  uint32_t min_height = 0;
  bool show = false;
};

struct ShadeRegion {
  IPLClipRect rect;
  LONG dot_width;
  LONG dot_height;
};

inline constexpr uint32_t kMaxDot = 12;
inline constexpr size_t kMaxShadeRegions = 500;
// The removal's vertical pass compares a line with at most this many below.
inline constexpr uint32_t kMaxCompareLines = 12;

// A block of a band that seeded a region, with its usual dot width and the
// period of its dots across.
struct ShadeSeed {
  int64_t band_top, block_start, block_end;
  int64_t dot_width, period;
};

// Sets the bits [s, e) of a line of 64-bit words, pixel x in bit x % 64 of
// word x / 64.
void set_bit_span(uint64_t* words, uint32_t s, uint32_t e);

// Pixels of one line (or of several ORed together), a bit a pixel.
class BitRow {
 public:
  explicit BitRow(uint32_t width) : width_(width), words_((width + 63) / 64 + 1) {}

  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  void add_span(uint32_t s, uint32_t e);
  void add_line(Positions p) {
    for (size_t i = 0; i < p.size(); i += 2) add_span(p[i], run_end(p, i, width_));
  }
  bool black(uint32_t x) const { return (words_[x / 64] >> (x % 64)) & 1; }
  // Black pixels in the columns [s, e).
  uint32_t count(uint32_t s, uint32_t e) const;
  // The black runs [s, e), in order.
  void runs(std::vector<std::pair<uint32_t, uint32_t>>& out) const;

 private:
  uint32_t width_;
  std::vector<uint64_t> words_;
};

// Finds the regions of the page (at most kMaxShadeRegions), brought onto it
// and those too small dropped. -9 when memory is short.
ZERR find_shade_regions(const RunImage& image, const ShadeParams& params, std::vector<ShadeRegion>& out);

// The region that grows from a seed in bands of `band_height` lines, with
// its margins, not yet brought onto the page.
IPLClipRect grow_shade_region(const RunImage& image, const ShadeSeed& seed, int64_t band_height, BitRow& row);

// Deletes the dots of the regions: the streak pass, the vertical pass on raw
// lines (framing each region first with `params.show`), the streak pass
// again. The counts are those of the last streak pass.
ZERR remove_shade(HIPLIMAGE handle, std::span<const ShadeRegion> regions, const ShadeParams& params,
                  DWORD& removed, DWORD& candidates);

}  // namespace imglib::enhance
