// The three-line filters. A line is held as 64-bit words of 64 pixels, the
// first pixel in the top bit, so the left and right neighbours of 64 pixels
// are one shift of the word with the carry from the word beside it, and a
// rule is a handful of word operations over the nine neighbour words. Each
// chosen filter is one pass over the page; every line is loaded once a pass
// into a ring of three work lines, so the rule always sees unfiltered lines.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "core/image_object.h"
#include "core/lib_block.h"
#include "core/stopwatch.h"
#include "core/word_rows.h"
#include "ipl/filter.h"

namespace imglib::enhance {
namespace {

// A black 2 x 2 square with the line above or below, for pixels of colour
// 1 in the words given.
constexpr uint64_t in_square(const Around& n) {
  return n.p & ((n.u & ((n.l & n.ul) | (n.r & n.ur))) | (n.d & ((n.l & n.dl) | (n.r & n.dr))));
}
constexpr uint64_t all_nine(const Around& n) { return n.ul & n.u & n.ur & n.l & n.p & n.r & n.dl & n.d & n.dr; }

struct Smooth {
  static uint64_t apply(const Around& n) {
    const uint64_t three = (n.u & n.d & (n.l | n.r)) | (n.l & n.r & (n.u | n.d));
    const uint64_t two = (n.u & (n.d | n.l | n.r)) | (n.d & (n.l | n.r)) | (n.l & n.r);
    return three | (n.p & two);
  }
};
struct Erode {
  static uint64_t apply(const Around& n) { return all_nine(n); }
};
struct Dilate {
  static uint64_t apply(const Around& n) { return n.ul | n.u | n.ur | n.l | n.p | n.r | n.dl | n.d | n.dr; }
};
struct KeepSquares {
  static uint64_t apply(const Around& n) { return in_square(n); }
};
struct FillSquares {
  static uint64_t apply(const Around& n) { return ~in_square(inverted(n)); }
};
struct RemoveWeakBlack {
  static uint64_t apply(const Around& n) { return n.p & (in_square(n) | (n.u & n.d) | (n.l & n.r)); }
};
struct FillWeakWhite {
  static uint64_t apply(const Around& n) {
    const Around w = inverted(n);
    return ~(w.p & (in_square(w) | (w.u & w.d) | (w.l & w.r)));
  }
};
struct Spread {
  static uint64_t apply(const Around& n) { return n.p | n.r | n.d | n.dr; }
};
struct Outline {
  static uint64_t apply(const Around& n) { return n.p & ~all_nine(n); }
};

using LineRule = void (*)(const uint64_t* up, const uint64_t* row, const uint64_t* down, uint64_t* out, size_t words);

template <class Rule>
void filter_line(const uint64_t* up, const uint64_t* row, const uint64_t* down, uint64_t* out, size_t words) {
  for (size_t k = 0; k < words; ++k) out[k] = Rule::apply(around(up, row, down, k, words));
}

struct Filter {
  DWORD bit;
  LineRule rule;
};
constexpr Filter kFilters[] = {
    {IPL_FILTER_SMOOTH, filter_line<Smooth>},
    {IPL_FILTER_ERODE, filter_line<Erode>},
    {IPL_FILTER_DILATE, filter_line<Dilate>},
    {IPL_FILTER_SQUARES, filter_line<KeepSquares>},
    {IPL_FILTER_FILL_SQUARES, filter_line<FillSquares>},
    {IPL_FILTER_WEAK_BLACK, filter_line<RemoveWeakBlack>},
    {IPL_FILTER_WEAK_WHITE, filter_line<FillWeakWhite>},
    {IPL_FILTER_SPREAD, filter_line<Spread>},
    {IPL_FILTER_OUTLINE, filter_line<Outline>},
};
static_assert(std::size(kFilters) == 9, "nine filters, in the order they run");

// The page's lines as words, with the pixels that a filter may change.
class Page {
 public:
  Page(IPLImage& image, LibBlock& work) : image_(image), pitch_(image.nPitch), words_((pitch_ + 7) / 8) {
    for (size_t i = 0; i < 4; ++i) ring_[i] = work.as<uint64_t>() + i * words_;
    // Pixels 4 to the end of the line (or 4 before the end of the pitch)
    // change; the rest keep their values.
    const size_t limit = std::min<size_t>(image.nWidth, size_t{pitch_} * 8 - 4);
    mask_.resize(words_);
    mask_columns(mask_.data(), words_, 4, limit);
    width_mask_.resize(words_);
    mask_columns(width_mask_.data(), words_, 0, image.nWidth);
  }

  static uint64_t words_for(DWORD pitch) { return (uint64_t{pitch} + 7) / 8; }

  void run(LineRule rule) {
    const DWORD height = image_.nHeight;
    if (height < 3) return;
    load(0, ring_[0]);
    load(1, ring_[1]);
    for (DWORD y = 1; y + 1 < height; ++y) {
      uint64_t* up = ring_[(y - 1) % 3];
      uint64_t* row = ring_[y % 3];
      uint64_t* down = ring_[(y + 1) % 3];
      load(y + 1, down);
      uint64_t* out = ring_[3];
      rule(up, row, down, out, words_);
      for (size_t k = 0; k < words_; ++k) out[k] = (out[k] & mask_[k]) | (row[k] & ~mask_[k]);
      store(y, out);
    }
  }

 private:
  uint8_t* line(DWORD y) const { return static_cast<uint8_t*>(image_.lines.line(y)); }

  // Whatever lies past the width reads as white.
  void load(DWORD y, uint64_t* words) const {
    words[words_ - 1] = 0;
    std::memcpy(words, line(y), pitch_);
    for (size_t k = 0; k < words_; ++k) words[k] = from_big_endian(words[k]) & width_mask_[k];
  }
  void store(DWORD y, uint64_t* words) const {
    for (size_t k = 0; k < words_; ++k) words[k] = from_big_endian(words[k]);
    std::memcpy(line(y), words, pitch_);
  }
  IPLImage& image_;
  size_t pitch_;
  size_t words_;
  std::array<uint64_t*, 4> ring_{};
  std::vector<uint64_t> mask_, width_mask_;
};

ZERR filter_image(IPLImage& image, DWORD mask) {
  if (!image.lines.exists()) return ZERR_NOT_FOUND;
  if (image.uBitsPerSample != 1 || image.uSamplesPerPixel != 1) return ZERR_BAD_BITS;
  if (ZERR status = convert_image(image, ZGCOMPRAW)) return status;
  if (!image.lines.complete()) {
    if (ZERR status = image.lines.finish()) return status;
  }
  if ((mask & 0x1FF) == 0) return ZERR_OK;
  LibBlock work;
  if (ZERR status = LibBlock::make(Page::words_for(image.nPitch) * 4 * sizeof(uint64_t), work)) return status;
  Page page(image, work);
  for (const Filter& f : kFilters) {
    if (mask & f.bit) page.run(f.rule);
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace imglib::enhance

using namespace imglib;

ZEXPORT ZERR WINAPI IPLFilter(HIPLIMAGE handle, DWORD mask, DWORD* elapsed) {
  const Stopwatch watch;
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  status = enhance::filter_image(*image, mask);
  watch.report(elapsed);
  return status;
}
