#pragma once
// Pages of the form tests: white pages with black rectangles, as raw
// bitonal lines, as run-transition images of the image library and as the
// in-memory descriptors that hold them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "run_lines.h"
#include "stgfilter.h"

namespace frmtest {

struct Rect {
  long x, y, w, h;
};

// A bitonal page, one byte a pixel.
struct Page {
  uint32_t width, height;
  std::vector<uint8_t> pixels;

  Page(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t{w} * h, 0) {}
  Page(uint32_t w, uint32_t h, std::initializer_list<Rect> rects) : Page(w, h) {
    for (const Rect& r : rects) fill(r);
  }
  void fill(Rect r) {
    for (long y = std::max(0L, r.y); y < std::min<long>(height, r.y + r.h); ++y) {
      for (long x = std::max(0L, r.x); x < std::min<long>(width, r.x + r.w); ++x) pixels[y * width + x] = 1;
    }
  }
  // The page's content moved right by dx and down by dy (what leaves the
  // page is lost, what comes in is white).
  Page moved(long dx, long dy) const {
    Page out(width, height);
    for (long y = 0; y < long(height); ++y) {
      for (long x = 0; x < long(width); ++x) {
        const long sx = x - dx, sy = y - dy;
        if (sx >= 0 && sy >= 0 && sx < long(width) && sy < long(height)) out.pixels[y * width + x] = pixels[sy * width + sx];
      }
    }
    return out;
  }
};

// A run-transition image of the page; the caller owns it.
inline HIPLIMAGE image_of(const Page& page) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_dwCmpFmt, ZGCOMPRAW}, {IPLI_nWidth, page.width}, {IPLI_nHeight, page.height}};
  for (auto [id, value] : properties) EXPECT_EQ(IPLImageSet(image, id, 0, value, 4), 0) << id;
  DWORD pitch = 0;
  IPLImageGet(image, IPLI_nPitch, 0, &pitch, 4);
  std::vector<uint8_t> data(size_t{pitch} * page.height, 0);
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (page.pixels[size_t{y} * page.width + x]) data[size_t{y} * pitch + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  if (page.height > 0) {
    EXPECT_EQ(IPLImageDataStore(image, data.data(), pitch, page.height, IPL_STORE_LAST), 0);
  }
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPREE), 0);
  return image;
}

// An image with its lines, freed with it.
struct Lines {
  HIPLIMAGE image = 0;
  frm::RunLines lines;
  explicit Lines(const Page& page) : image(image_of(page)) { EXPECT_EQ(frm::run_lines_of(image, lines), 0); }
  ~Lines() { IPLImageClose(image); }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
};

// An in-memory descriptor holding the page and describing it.
inline ImageDesc descriptor_of(const Page& page) {
  HIPLIMAGE image = image_of(page);
  ImageDesc desc = 0;
  EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID), 0);
  EXPECT_EQ(IPLStoragePutImage(desc, image), 0);
  ZERR status = 0;
  const std::pair<DWORD, DWORD> attributes[] = {{IMGATTR_WIDTH, page.width},
                                                {IMGATTR_HEIGHT, page.height},
                                                {IMGATTR_SAMPLESPERPIXEL, 1},
                                                {IMGATTR_BITSPERSAMPLE, 1}};
  for (auto [id, value] : attributes) {
    SetImageAttr(desc, id, value, &status);
    EXPECT_EQ(status, 0) << id;
  }
  return desc;
}

}  // namespace frmtest
