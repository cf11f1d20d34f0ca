// Removing the dots of shaded regions: short runs go in a streak pass, dots
// that do not reach far enough down go in a vertical pass on raw lines, and
// a second streak pass takes what the vertical pass cut short.

#include <algorithm>
#include <limits>

#include "core/image_object.h"
#include "ipl/cleanup.h"
#include "shade.h"

namespace imglib::enhance {
namespace {

// Raw lines of a bitonal image, written only inside the pixels of the width.
class RawPage {
 public:
  explicit RawPage(IPLImage& image)
      : image_(image), width_(image.nWidth), height_(image.nHeight), bytes_((image.nWidth + 7) / 8) {}

  int64_t height() const { return height_; }
  uint8_t* line(int64_t y) const { return static_cast<uint8_t*>(image_.lines.line(size_t(y))); }
  // The bytes [first, end) brought inside the width.
  int64_t bytes_end(int64_t end) const { return std::min(end, bytes_); }

  // Sets the black pixels of `value` in byte k of line y.
  void blacken(int64_t y, int64_t k, uint8_t value) const {
    if (y < 0 || y >= height_ || k < 0 || k >= bytes_) return;
    line(y)[k] |= value & mask(k);
  }

 private:
  // The pixels of byte k that lie inside the width.
  uint8_t mask(int64_t k) const {
    const int64_t inside = width_ - k * 8;
    return inside >= 8 ? 0xFF : uint8_t(0xFF << (8 - inside));
  }

  IPLImage& image_;
  int64_t width_, height_, bytes_;
};

// The region's frame: the covered bytes set to 0xF0 on the lines two above
// and two below it, and a pixel at either side on the lines in between.
void draw_frame(const RawPage& page, const IPLClipRect& r) {
  const int64_t first = r.left < 8 ? 0 : r.left / 8 - 1;
  const int64_t bytes = (int64_t{r.width} + 7) / 8;
  const int64_t upper = std::max<int64_t>(int64_t{r.top} - 2, 0);
  const int64_t lower = std::min<int64_t>(int64_t{r.top} + r.height + 2, page.height() - 1);
  for (int64_t y : {upper, lower})
    for (int64_t k = first; k < first + bytes; ++k) page.blacken(y, k, 0xF0);
  for (int64_t y = upper; y < upper + r.height; ++y) {
    page.blacken(y, first, 0x80);
    page.blacken(y, first + bytes, 0x01);
  }
}

// Top to bottom over the region's 16-bit words: a pixel stays black when it
// is black on each of the next n lines or on the line above as already
// processed (the lines outside the image are white).
void vertical_pass(const RawPage& page, const IPLClipRect& r, uint32_t n) {
  const int64_t first = r.left / 8;
  const int64_t end = page.bytes_end(first + 2 * ((int64_t{r.width} + 15) / 16));
  const int64_t bottom = std::min<int64_t>(int64_t{r.top} + r.height, page.height());
  for (int64_t y = r.top; y < bottom; ++y) {
    uint8_t* row = page.line(y);
    const uint8_t* above = y > 0 ? page.line(y - 1) : nullptr;
    for (int64_t k = first; k < end; ++k) {
      uint8_t below = 0xFF;
      for (int64_t j = 1; j <= n; ++j) below &= y + j < page.height() ? page.line(y + j)[k] : 0;
      row[k] &= below | (above != nullptr ? above[k] : 0);
    }
  }
}

LONG streak_width(const ShadeParams& params, const ShadeRegion& region) {
  return LONG(std::min<int64_t>(int64_t{params.horz_adjust} + region.dot_width, std::numeric_limits<LONG>::max()));
}

ZERR streak_pass(HIPLIMAGE handle, std::span<const ShadeRegion> regions, const ShadeParams& params, DWORD& removed,
                 DWORD& candidates) {
  for (const ShadeRegion& region : regions) {
    if (ZERR status = IPLDespeckle(handle, &region.rect, FALSE, TRUE, 0, 0, streak_width(params, region), nullptr,
                                   &removed, &candidates, nullptr))
      return status;
  }
  return ZERR_OK;
}

}  // namespace

ZERR remove_shade(HIPLIMAGE handle, std::span<const ShadeRegion> regions, const ShadeParams& params,
                  DWORD& removed, DWORD& candidates) {
  if (ZERR status = streak_pass(handle, regions, params, removed, candidates)) return status;
  ZERR status = ZERR_OK;
  IPLImage* image = DerefImageHandle(handle, &status);
  if (image == nullptr) return status;
  if ((status = convert_image(*image, ZGCOMPRAW)) != ZERR_OK) return status;
  if (!image->lines.complete() && (status = image->lines.finish()) != ZERR_OK) return status;
  const RawPage page(*image);
  for (const ShadeRegion& region : regions) {
    if (params.show) draw_frame(page, region.rect);
    const int64_t compared = int64_t{params.vert_adjust} + region.dot_height;
    vertical_pass(page, region.rect, uint32_t(std::min<int64_t>(compared, kMaxCompareLines)));
  }
  return streak_pass(handle, regions, params, removed, candidates);
}

}  // namespace imglib::enhance
