#pragma once
// A raster of 1, 8 or 24 bits a pixel. Row 0 is the top row; `stride` is
// the distance from a row to the one below it, negative for a bottom-up DIB
// section whose memory the caller sees. 1-bit rows hold the first pixel in
// the most significant bit; 24-bit pixels are blue, green, red.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "win/ui/gdi.h"

namespace zwin::ui {

inline COLORREF rgb_of(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }
inline RGBQUAD quad_of(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

class Surface {
 public:
  // A surface owning zero-filled storage with rows of `row_align` bytes.
  static std::shared_ptr<Surface> make(int width, int height, int bpp, int row_align = 4);
  // A bottom-up (or, with top_down, top-down) DIB section: rows of 4 bytes.
  static std::shared_ptr<Surface> make_dib(int width, int height, int bpp, bool top_down);

  int width() const { return width_; }
  int height() const { return height_; }
  int bpp() const { return bpp_; }
  ptrdiff_t stride() const { return stride_; }
  size_t row_bytes() const { return row_bytes_; }
  uint8_t* row(int y) { return origin_ + static_cast<ptrdiff_t>(y) * stride_; }
  const uint8_t* row(int y) const { return origin_ + static_cast<ptrdiff_t>(y) * stride_; }
  // The storage as allocated (the lowest address), for DIB sections.
  uint8_t* memory() { return storage_.get(); }
  size_t memory_size() const { return storage_size_; }
  bool is_dib() const { return dib_; }
  bool top_down() const { return stride_ > 0; }

  // A device-dependent 1-bit bitmap converts to and from colour by the DCs'
  // text and background colours; a DIB by its colour table.
  bool monochrome_device() const { return bpp_ == 1 && !dib_; }

  const std::array<RGBQUAD, 256>& colors() const { return colors_; }
  int color_count() const { return color_count_; }
  void set_colors(const RGBQUAD* colors, int first, int count);
  void set_color_count(int count) { color_count_ = count; }

  // The pixel value in this surface's format for a colour: nearest entry of
  // the colour table for 1 and 8 bits, the colour for 24 bits (as b | g << 8
  // | r << 16).
  uint32_t pixel_for(COLORREF colour) const;
  COLORREF colour_of(uint32_t pixel) const;
  uint32_t get_pixel(int x, int y) const;
  void put_pixel(int x, int y, uint32_t pixel);

  // Counts changes to the pixels for tests of repainting.
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

 private:
  Surface() = default;
  int width_ = 0;
  int height_ = 0;
  int bpp_ = 0;
  ptrdiff_t stride_ = 0;
  size_t row_bytes_ = 0;
  uint8_t* origin_ = nullptr;
  // Zero-filled by calloc, which leaves a large block's fresh pages
  // untouched: a screen-sized surface costs only the pages drawn on.
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> storage_;
  size_t storage_size_ = 0;
  bool dib_ = false;
  std::array<RGBQUAD, 256> colors_{};
  int color_count_ = 0;
  uint64_t generation_ = 0;
  // Nearest-colour answers, direct mapped by a hash of the colour.
  struct CacheEntry {
    COLORREF colour = CLR_INVALID;
    uint32_t pixel = 0;
  };
  mutable std::array<CacheEntry, 1024> nearest_{};
};

// The default colour table of 8-bit device bitmaps and of the system
// palette: the 20 static colours at 0 to 9 and 246 to 255, a colour cube in
// between.
const std::array<RGBQUAD, 256>& default_color_table();

// Index of the nearest colour (squared distance) among `count` entries.
int nearest_index(const RGBQUAD* colors, int count, COLORREF colour);

}  // namespace zwin::ui
