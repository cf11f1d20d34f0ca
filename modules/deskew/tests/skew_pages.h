#pragma once
// Pages of the deskew tests: text-like pages (lines of word blocks) turned
// by an angle, drawn straight into raw bitonal images of the image library,
// and the in-memory descriptors that hold them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "detect.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace skwtest {

using Pixel = std::function<bool(long x, long y)>;

// A raw bitonal page, lines of (width + 7) / 8 bytes.
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> lines;

  Bitmap(uint32_t w, uint32_t h) : width(w), height(h), lines(h, std::vector<uint8_t>((w + 7) / 8 + 4)) {}
  bool at(long x, long y) const {
    return x >= 0 && y >= 0 && x < long(width) && y < long(height) && ((lines[y][x / 8] >> (7 - x % 8)) & 1);
  }
  void set(long x, long y) { lines[y][x / 8] |= uint8_t(0x80 >> (x % 8)); }
  std::vector<uint8_t*> table() {
    std::vector<uint8_t*> t;
    for (auto& l : lines) t.push_back(l.data());
    return t;
  }
};

inline Bitmap draw(uint32_t w, uint32_t h, const Pixel& black) {
  Bitmap b(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      if (black(x, y)) b.set(x, y);
    }
  }
  return b;
}

// Text lines of word blocks every `pitch` lines, turned by `degrees`
// (positive: the right end of a line rises, as a counter-clockwise turn)
// about the page's centre.
inline Pixel text(uint32_t w, uint32_t h, double degrees, int pitch = 40, int margin = 100) {
  const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
  const double cx = w / 2.0, cy = h / 2.0;
  return [=](long x, long y) {
    // The point of the straight page that lands on (x, y).
    const double dx = x - cx, dy = y - cy;
    const double sx = cx + c * dx - s * dy, sy = cy + s * dx + c * dy;
    if (sx < margin || sy < margin || sx >= w - margin || sy >= h - margin) return false;
    const long line = long(sy) / pitch;
    if (long(sy) % pitch >= pitch / 2) return false;
    // Words of 30 to 120 columns with gaps of 16, varying by line.
    long at = margin, k = line * 7;
    while (at <= sx) {
      const long word = 30 + (k * 37) % 91;
      if (sx < at + word) return true;
      at += word + 16;
      ++k;
    }
    return false;
  };
}

// A raw image of the bitmap; the caller owns it.
inline HIPLIMAGE image_of(const Bitmap& b, DWORD dpi = 300) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_dwCmpFmt, ZGCOMPRAW}, {IPLI_nWidth, b.width}, {IPLI_nHeight, b.height}, {IPLI_nHDpi, dpi}, {IPLI_nVDpi, dpi},
  };
  for (auto [id, value] : properties) EXPECT_EQ(IPLImageSet(image, id, 0, value, 4), 0) << id;
  DWORD pitch = 0;
  IPLImageGet(image, IPLI_nPitch, 0, &pitch, 4);
  std::vector<uint8_t> data(size_t{pitch} * b.height);
  for (uint32_t y = 0; y < b.height; ++y) std::copy_n(b.lines[y].begin(), (b.width + 7) / 8, data.begin() + y * pitch);
  EXPECT_EQ(IPLImageDataStore(image, data.data(), pitch, b.height, IPL_STORE_LAST), 0);
  return image;
}

// The bitmap of an image (turned into raw lines).
inline Bitmap bitmap_of(HIPLIMAGE image) {
  DWORD w = 0, h = 0;
  IPLImageGet(image, IPLI_nWidth, 0, &w, 4);
  IPLImageGet(image, IPLI_nHeight, 0, &h, 4);
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPRAW), 0);
  Bitmap b(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    void* line = nullptr;
    EXPECT_EQ(IPLImageGet(image, IPLI_LineAddress, LONG(y), &line, sizeof line), 0);
    std::copy_n(static_cast<const uint8_t*>(line), (w + 7) / 8, b.lines[y].begin());
  }
  return b;
}

// An in-memory descriptor holding `image` and describing it.
inline ImageDesc descriptor_of(HIPLIMAGE image, DWORD bits = 1) {
  DWORD w = 0, h = 0;
  IPLImageGet(image, IPLI_nWidth, 0, &w, 4);
  IPLImageGet(image, IPLI_nHeight, 0, &h, 4);
  ImageDesc desc = 0;
  EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID), 0);
  EXPECT_EQ(IPLStoragePutImage(desc, image), 0);
  ZERR status = 0;
  const std::pair<DWORD, DWORD> attributes[] = {
      {IMGATTR_WIDTH, w}, {IMGATTR_HEIGHT, h}, {IMGATTR_SAMPLESPERPIXEL, 1}, {IMGATTR_BITSPERSAMPLE, bits}};
  for (auto [id, value] : attributes) {
    SetImageAttr(desc, id, value, &status);
    EXPECT_EQ(status, 0) << id;
  }
  return desc;
}

// The measurement of a bitmap.
inline skw::Skew measure(Bitmap& b) {
  auto t = b.table();
  return skw::detect({t.data(), b.width, b.height});
}

// The skew a pitch stands for, in degrees, signed as the pitch.
inline double degrees_of(int pitch) {
  return pitch == 0 ? 0.0 : std::atan(10.0 / pitch) * 180.0 / std::numbers::pi;
}

}  // namespace skwtest
