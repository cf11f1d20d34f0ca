#pragma once
// Pages of the border tests drawn as text, one string a line: '#' is black,
// anything else white. They become the module's pages, image objects of the
// image library, or in-memory descriptors holding such an image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "page.h"
#include "stgfilter.h"

namespace bordertest {

using Rows = std::vector<std::string>;

// The record of one drawn line: columns at which black starts and ends.
inline std::vector<uint16_t> record_of(const std::string& row) {
  std::vector<uint16_t> r{0};
  const size_t w = row.size();
  for (size_t x = 0; x < w; ++x) {
    const bool black = row[x] == '#';
    const bool before = x > 0 && row[x - 1] == '#';
    if (black != before) r.push_back(static_cast<uint16_t>(x));
  }
  if (w > 0 && row[w - 1] == '#') r.push_back(static_cast<uint16_t>(w));
  r.insert(r.end(), 4, static_cast<uint16_t>(w));
  r[0] = static_cast<uint16_t>(2 * r.size());
  return r;
}

inline bdr::Page page_of(const Rows& rows) {
  bdr::Page page;
  const uint32_t w = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  EXPECT_EQ(page.begin(w, static_cast<uint32_t>(rows.size())), 0);
  for (const std::string& row : rows) {
    const auto r = record_of(row);
    EXPECT_EQ(page.add_record(r.data(), r.size()), 0) << row;
  }
  return page;
}

inline Rows rows_of(const bdr::Page& page) {
  Rows rows;
  for (uint32_t y = 0; y < page.height(); ++y) {
    std::string row(page.width(), '.');
    for (const bdr::Run r : page.line(y)) {
      for (uint32_t x = r.start; x < r.end && x < page.width(); ++x) row[x] = '#';
    }
    rows.push_back(row);
  }
  return rows;
}

inline HIPLIMAGE image_of(const Rows& rows, DWORD dpi = 300) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(bdr::make_image(page_of(rows), dpi, dpi, &image), 0);
  return image;
}

inline Rows rows_of_image(HIPLIMAGE image) {
  bdr::Page page;
  EXPECT_EQ(bdr::load(image, page), 0);
  return rows_of(page);
}

// An in-memory descriptor that holds `image` and describes it.
inline ImageDesc descriptor_of(HIPLIMAGE image) {
  ImageDesc desc = 0;
  EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &desc, IPL_STG_BY_ID), 0);
  bdr::ImageShape shape;
  EXPECT_EQ(bdr::shape_of(image, shape), 0);
  EXPECT_EQ(IPLStoragePutImage(desc, image), 0);
  ZERR status = 0;
  const std::pair<DWORD, DWORD> attributes[] = {
      {IMGATTR_WIDTH, shape.width}, {IMGATTR_HEIGHT, shape.height},
      {IMGATTR_SAMPLESPERPIXEL, shape.samples}, {IMGATTR_BITSPERSAMPLE, shape.bits},
  };
  for (auto [id, value] : attributes) {
    SetImageAttr(desc, id, value, &status);
    EXPECT_EQ(status, 0) << id;
  }
  return desc;
}
inline ImageDesc descriptor_of(const Rows& rows) { return descriptor_of(image_of(rows)); }

// The drawn lines of an in-memory descriptor's image.
inline Rows rows_of_descriptor(ImageDesc desc) {
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLStorageGetImage(desc, &memory, &image, ZGCOMPREE, 0), 0);
  EXPECT_EQ(memory, desc);
  return rows_of_image(image);
}

// Rows turned a quarter turn clockwise: pixel (x, y) to (h - 1 - y, x).
inline Rows turned(const Rows& rows) {
  const size_t h = rows.size(), w = rows.empty() ? 0 : rows[0].size();
  Rows out(w, std::string(h, '.'));
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) out[x][h - 1 - y] = rows[y][x];
  }
  return out;
}

// Pixel by pixel: black where either (both) of two drawings is black.
inline Rows either(const Rows& a, const Rows& b) {
  Rows out = a;
  for (size_t y = 0; y < a.size(); ++y) {
    for (size_t x = 0; x < a[y].size(); ++x) out[y][x] = a[y][x] == '#' || b[y][x] == '#' ? '#' : '.';
  }
  return out;
}
inline Rows both(const Rows& a, const Rows& b) {
  Rows out = a;
  for (size_t y = 0; y < a.size(); ++y) {
    for (size_t x = 0; x < a[y].size(); ++x) out[y][x] = a[y][x] == '#' && b[y][x] == '#' ? '#' : '.';
  }
  return out;
}

}  // namespace bordertest
