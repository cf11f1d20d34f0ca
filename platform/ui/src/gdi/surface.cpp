// Rasters and their colours.

#include "surface.h"

#include <limits>

namespace zwin::ui {

namespace {

// RGBQUAD fields run blue, green, red, reserved. These entries go to the start of the default
// table, and kStaticHigh to its end.
constexpr std::array<RGBQUAD, 10> kStaticLow{{
    {0, 0, 0, 0},
    {0, 0, 128, 0},
    {0, 128, 0, 0},
    {0, 128, 128, 0},
    {128, 0, 0, 0},
    {128, 0, 128, 0},
    {128, 128, 0, 0},
    {192, 192, 192, 0},
    {192, 220, 192, 0},
    {240, 202, 166, 0},
}};
constexpr std::array<RGBQUAD, 10> kStaticHigh{{
    {240, 251, 255, 0},
    {164, 160, 160, 0},
    {128, 128, 128, 0},
    {0, 0, 255, 0},
    {0, 255, 0, 0},
    {0, 255, 255, 0},
    {255, 0, 0, 0},
    {255, 0, 255, 0},
    {255, 255, 0, 0},
    {255, 255, 255, 0},
}};

// Bytes of a row, rounded up to a multiple of `align`, which must not be zero. Ten 1-bit pixels
// need 2 bytes and take 4 at an alignment of 4; five 24-bit pixels need 15 and take 16.
size_t row_size(int width, int bpp, int align) {
  size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  size_t bytes = (bits + 7) / 8;
  return (bytes + static_cast<size_t>(align) - 1) / static_cast<size_t>(align) * static_cast<size_t>(align);
}

void set_mono_table(std::array<RGBQUAD, 256>& colors) {
  colors[0] = {0, 0, 0, 0};
  colors[1] = {255, 255, 255, 0};
}

}  // namespace

const std::array<RGBQUAD, 256>& default_color_table() {
  // Built once, on the first call, and shared from then on.
  static const std::array<RGBQUAD, 256> table = [] {
    std::array<RGBQUAD, 256> t{};
    for (size_t i = 0; i < 10; ++i) {
      t[i] = kStaticLow[i];
      t[246 + i] = kStaticHigh[i];
    }
    // A 6 x 6 x 6 cube and a gray ramp fill the 236 free entries.
    size_t n = 10;
    // Steps of 51 take each channel from 0 to 255. The cube's 216 entries fill indexes 10 to 225.
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) {
          t[n++] = RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0};
        }
      }
    }
    // The remaining 20 entries are grays from 8 to 236.
    for (int i = 0; n < 246; ++i) {
      BYTE v = static_cast<BYTE>(8 + i * 12);
      t[n++] = RGBQUAD{v, v, v, 0};
    }
    return t;
  }();
  return table;
}

// The largest possible distance, 3 x 255 x 255 = 195075, fits an int. On a tie the lowest index
// wins, and a count of zero gives 0.
int nearest_index(const RGBQUAD* colors, int count, COLORREF colour) {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

std::shared_ptr<Surface> Surface::make(int width, int height, int bpp, int row_align) {
  // Other depths are refused here, which lets the pixel methods treat whatever is not 1 or 8 as 24
  // bits.
  if (width <= 0 || height <= 0 || (bpp != 1 && bpp != 8 && bpp != 24)) return nullptr;
  size_t row = row_size(width, bpp, row_align);
  // Limits the storage to 2 GB; dividing instead of multiplying keeps the check itself from
  // overflowing.
  if (row > (size_t{1} << 31) / static_cast<size_t>(height)) return nullptr;
  // The constructor is private, so std::make_shared cannot be used.
  std::shared_ptr<Surface> s(new Surface);
  s->width_ = width;
  s->height_ = height;
  s->bpp_ = bpp;
  s->row_bytes_ = row;
  s->stride_ = static_cast<ptrdiff_t>(row);
  s->storage_size_ = row * static_cast<size_t>(height);
  s->storage_.reset(static_cast<uint8_t*>(std::calloc(s->storage_size_, 1)));
  if (!s->storage_) return nullptr;
  s->origin_ = s->storage_.get();
  if (bpp == 1) {
    set_mono_table(s->colors_);
    s->color_count_ = 2;
  } else if (bpp == 8) {
    s->colors_ = default_color_table();
    s->color_count_ = 256;
  }
  return s;
}

std::shared_ptr<Surface> Surface::make_dib(int width, int height, int bpp, bool top_down) {
  std::shared_ptr<Surface> s = make(width, height, bpp, 4);
  if (!s) return nullptr;
  s->dib_ = true;
  if (!top_down) {
    // Row 0 is the last row in memory. With 3 rows of 8 bytes, origin_ is at byte 16 and stride_
    // is -8, so row(2) is at byte 0.
    s->origin_ = s->storage_.get() + static_cast<ptrdiff_t>(height - 1) * s->stride_;
    s->stride_ = -s->stride_;
  }
  return s;
}

void Surface::set_colors(const RGBQUAD* colors, int first, int count) {
  for (int i = 0; i < count && first + i < 256; ++i) colors_[static_cast<size_t>(first + i)] = colors[i];
  // Cached answers refer to the old table. CLR_INVALID has bits above the 24 that pixel_for keeps,
  // so it matches no colour.
  for (CacheEntry& e : nearest_) e.colour = CLR_INVALID;
}

uint32_t Surface::pixel_for(COLORREF colour) const {
  colour &= 0x00FFFFFFu;
  // Exchanges red and blue: 0x030201 becomes 0x010203.
  if (bpp_ == 24) return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  // The top ten bits of the product pick one of 1024 slots. Colours sharing a slot replace each
  // other, which costs a new search but no wrong answer. The cache is written even though the
  // method is const.
  size_t slot = ((colour * 2654435761u) >> 22) & (nearest_.size() - 1);
  CacheEntry& e = nearest_[slot];
  if (e.colour == colour) return e.pixel;
  int count = bpp_ == 1 ? 2 : (color_count_ > 0 ? color_count_ : 256);
  uint32_t pixel = static_cast<uint32_t>(nearest_index(colors_.data(), count, colour));
  e.colour = colour;
  e.pixel = pixel;
  return pixel;
}

COLORREF Surface::colour_of(uint32_t pixel) const {
  if (bpp_ == 24) return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  return rgb_of(colors_[pixel & 0xFF]);
}

// The coordinates are not checked, so callers must keep them inside the surface. For 1 bit, x = 10
// reads byte 1 and shifts by 5.
uint32_t Surface::get_pixel(int x, int y) const {
  const uint8_t* r = row(y);
  switch (bpp_) {
    case 1:
      return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
      return r[x];
    default: {
      const uint8_t* p = r + static_cast<size_t>(x) * 3;
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }
}

// Same precondition as get_pixel. It does not call touch(), which is left to the caller.
void Surface::put_pixel(int x, int y, uint32_t pixel) {
  uint8_t* r = row(y);
  switch (bpp_) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      if (pixel & 1u) {
        r[x >> 3] |= bit;
      } else {
        r[x >> 3] &= static_cast<uint8_t>(~bit);
      }
      break;
    }
    case 8:
      r[x] = static_cast<uint8_t>(pixel);
      break;
    default: {
      uint8_t* p = r + static_cast<size_t>(x) * 3;
      p[0] = static_cast<uint8_t>(pixel);
      p[1] = static_cast<uint8_t>(pixel >> 8);
      p[2] = static_cast<uint8_t>(pixel >> 16);
      break;
    }
  }
}

}  // namespace zwin::ui
