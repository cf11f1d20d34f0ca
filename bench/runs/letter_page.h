#pragma once
// A 300-dpi letter page (2550 x 3300) of raw bitonal lines, 32-bit aligned:
// a synthetic text page, and a page of alternating pixels, the worst case
// for run-transition lines.

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "imglib.h"

namespace letter_page {

constexpr uint32_t kWidth = 2550;
constexpr uint32_t kHeight = 3300;
constexpr size_t kPitch = ((kWidth + 31) >> 3) & ~size_t{3};

struct Page {
  std::vector<uint8_t> raw = std::vector<uint8_t>(kPitch * kHeight);
  uint8_t* line(uint32_t y) { return raw.data() + kPitch * y; }
  void fill(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h && y < kHeight; ++y)
      for (uint32_t x = x0; x < x0 + w && x < kWidth; ++x) line(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
};

// Glyph-like blobs: stems, bars, bowls and dots of 3-pixel strokes in a
// 20 x 30 box, so that lines of them have the run structure of 12-point text.
struct Glyph {
  uint32_t width;
  std::vector<std::array<uint32_t, 4>> strokes;  // x, y, w, h within the box
};

inline std::vector<Glyph> make_glyphs(std::mt19937& rng) {
  std::vector<Glyph> glyphs;
  for (int g = 0; g < 52; ++g) {
    Glyph glyph{uint32_t(14 + rng() % 10), {}};
    const uint32_t w = glyph.width, top = g < 26 ? 0 : 9;  // capitals and small letters
    const uint32_t h = 30 - top;
    switch (rng() % 4) {
      case 0:  // stem and bowl
        glyph.strokes = {{0, top, 3, h}, {0, top, w, 3}, {w - 3, top, 3, h / 2}, {0, top + h / 2, w, 3}};
        break;
      case 1:  // closed bowl
        glyph.strokes = {{0, top + 2, 3, h - 4}, {w - 3, top + 2, 3, h - 4}, {2, top, w - 4, 3}, {2, top + h - 3, w - 4, 3}};
        break;
      case 2:  // two stems and a bar
        glyph.strokes = {{0, top, 3, h}, {w - 3, top, 3, h}, {0, top + h / 2, w, 3}};
        break;
      default:  // a diagonal as steps, with a descender now and then
        for (uint32_t s = 0; s < h; s += 3) glyph.strokes.push_back({s * (w - 3) / h, top + s, 4, 3});
        if (rng() % 3 == 0) glyph.strokes.push_back({w / 2, top + h, 3, 9});
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

inline Page text_page() {
  std::mt19937 rng(2024);
  const auto glyphs = make_glyphs(rng);
  Page page;
  const uint32_t margin = 300, pitch = 50;
  for (uint32_t base = margin; base + pitch < kHeight - margin; base += pitch) {
    if (rng() % 12 == 0) continue;  // paragraph break
    const uint32_t right = kWidth - margin - (rng() % 6 == 0 ? rng() % 1200 : 0);
    for (uint32_t x = margin; x < right;) {
      for (uint32_t letters = 2 + rng() % 8; letters > 0 && x < right; --letters) {
        const Glyph& g = glyphs[rng() % glyphs.size()];
        for (const auto& s : g.strokes) page.fill(x + s[0], base + s[1], s[2], s[3]);
        x += g.width + 3 + rng() % 3;
      }
      x += 14;  // word space
    }
  }
  return page;
}

inline Page alternating_page() {
  Page page;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::memset(page.line(y), y % 2 ? 0x55 : 0xAA, (kWidth + 7) / 8);
    page.line(y)[kWidth / 8] &= uint8_t(0xFF << (8 - kWidth % 8));  // bits after the width are 0
  }
  return page;
}

// A 300-dpi image of the page in run-transition lines; the caller closes it.
inline HIPLIMAGE ree_image(const Page& page) {
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_nWidth, kWidth}, {IPLI_nHeight, kHeight},
                                                {IPLI_nHDpi, 300},     {IPLI_nVDpi, 300},
                                                {IPLI_dwCmpFmt, ZGCOMPRAW}};
  for (auto [id, v] : properties) IPLImageSet(image, id, 0, v, sizeof v);
  IPLImageDataStore(image, page.raw.data(), kPitch, kHeight, IPL_STORE_LAST);
  IPLImageConvert(image, ZGCOMPREE);
  return image;
}

}  // namespace letter_page
