#pragma once
// Bitonal pages for the clean-up tests: a plain grid of pixels, turned into
// an image of run-transition lines and read back from one, so that every step
// can be checked against a per-pixel version of its rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl_images.h"

namespace cleantest {

struct Page {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // 1 black, row by row
  Page() = default;
  Page(int width, int height) : w(width), h(height), px(size_t(width) * height) {}
  uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
  uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
  bool black(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && at(x, y) != 0; }
  void fill(int x, int y, int width, int height, uint8_t v = 1) {
    for (int j = y; j < y + height; ++j)
      for (int i = x; i < x + width; ++i)
        if (i >= 0 && j >= 0 && i < w && j < h) at(i, j) = v;
  }
  bool operator==(const Page&) const = default;
};

// Black runs [s, e) of one row.
using Runs = std::vector<std::pair<int, int>>;

inline Runs row_runs(const Page& p, int y) {
  Runs runs;
  for (int x = 0; x < p.w;) {
    if (!p.at(x, y)) {
      ++x;
      continue;
    }
    int e = x;
    while (e < p.w && p.at(e, y)) ++e;
    runs.emplace_back(x, e);
    x = e;
  }
  return runs;
}

inline std::vector<uint16_t> record_of_runs(const Runs& runs, int width) {
  std::vector<uint16_t> r{0};
  for (auto [s, e] : runs) {
    r.push_back(uint16_t(s));
    if (e < width) r.push_back(uint16_t(e));
  }
  r.insert(r.end(), 4, uint16_t(width));
  r[0] = uint16_t(r.size() * 2);
  return r;
}

// A new REE image of the page at `dpi`, every line stored.
inline HIPLIMAGE image_of(const Page& p, DWORD dpi = 300) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  ipltest::shape(image, DWORD(p.w), DWORD(p.h), ZGCOMPREE);
  EXPECT_EQ(ipltest::set(image, IPLI_nHDpi, dpi), 0);
  EXPECT_EQ(ipltest::set(image, IPLI_nVDpi, dpi), 0);
  for (int y = 0; y < p.h; ++y) {
    const auto record = record_of_runs(row_runs(p, y), p.w);
    EXPECT_EQ(IPLImageDataStore(image, record.data(), 0, 1, y + 1 == p.h ? DWORD(IPL_STORE_LAST) : DWORD(0)), 0);
  }
  return image;
}

// The page an image holds (any line form), checking every REE record.
inline Page page_of(HIPLIMAGE image) {
  Page p(int(ipltest::get(image, IPLI_nWidth)), int(ipltest::get(image, IPLI_nHeight)));
  const bool ree = ipltest::get(image, IPLI_dwCmpFmt) == ZGCOMPREE;
  for (int y = 0; y < p.h; ++y) {
    if (ree) {
      void* address = nullptr;
      EXPECT_EQ(ipltest::line_address(image, y, address), 0);
      const auto* r = static_cast<const uint16_t*>(address);
      const int n = r[0] / 2 - 1;
      int last = -1, i = 0;
      for (; i < n && r[1 + i] < p.w; ++i) {
        EXPECT_GT(int(r[1 + i]), last) << "line " << y << " does not ascend";
        last = r[1 + i];
      }
      EXPECT_GE(n - i, 4) << "line " << y << " lacks its copies of the width";
    }
    const auto raw = ipltest::raw_line(image, y);
    for (int x = 0; x < p.w; ++x) p.at(x, y) = (raw[size_t(x) / 8] >> (7 - x % 8)) & 1;
  }
  return p;
}

// Rows that differ, for a readable failure.
inline std::string diff(const Page& got, const Page& want) {
  if (got.w != want.w || got.h != want.h)
    return "size " + std::to_string(got.w) + "x" + std::to_string(got.h) + " want " + std::to_string(want.w) + "x" +
           std::to_string(want.h);
  std::string out;
  int shown = 0;
  for (int y = 0; y < got.h && shown < 4; ++y) {
    if (row_runs(got, y) == row_runs(want, y)) continue;
    ++shown;
    out += "row " + std::to_string(y) + ": got";
    for (auto [s, e] : row_runs(got, y)) out += " [" + std::to_string(s) + "," + std::to_string(e) + ")";
    out += " want";
    for (auto [s, e] : row_runs(want, y)) out += " [" + std::to_string(s) + "," + std::to_string(e) + ")";
    out += "\n";
  }
  return out;
}

// Random noise: runs of 1 to max_run pixels, black with chance `density`.
inline Page random_page(std::mt19937& rng, int w, int h, double density, int max_run) {
  Page p(w, h);
  std::uniform_int_distribution<int> run(1, max_run);
  std::bernoulli_distribution black(density);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      const int n = run(rng);
      const uint8_t b = black(rng);
      for (int i = 0; i < n && x < w; ++i, ++x) p.at(x, y) = b;
    }
  return p;
}

}  // namespace cleantest
