// The three-line filters against a per-pixel reference of their rules.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "ipl/filter.h"
#include "pixel_pages.h"

namespace {

using namespace ipltest;

// The nine neighbours of a pixel: n[dy + 1][dx + 1], 1 black; columns past
// the width read white.
using Hood = std::array<std::array<int, 3>, 3>;

// True when the centre has colour c and belongs to a 2 x 2 block of c. The centre may be any
// corner of that block, so up or down is combined with left or right.
bool square(const Hood& n, int c) {
  auto is = [&](int dy, int dx) { return n[dy + 1][dx + 1] == c; };
  return is(0, 0) && ((is(-1, 0) && ((is(0, -1) && is(-1, -1)) || (is(0, 1) && is(-1, 1)))) ||
                      (is(1, 0) && ((is(0, -1) && is(1, -1)) || (is(0, 1) && is(1, 1)))));
}

struct Rule {
  DWORD bit;
  const char* name;
  std::function<int(const Hood&)> apply;
};

// The entries stand in rising bit order, and reference() applies them in that order, each to the
// result of the one before. Reordering them changes the expected page for masks with several bits.
const Rule kRules[] = {
    {0x1, "smooth",
     [](const Hood& n) {
       // Three black edge neighbours turn the centre black, two just keep a black one, and fewer
       // make it white. The diagonals do not count.
       const int four = n[0][1] + n[2][1] + n[1][0] + n[1][2];
       return int(four >= 3 || (n[1][1] && four >= 2));
     }},
    {0x2, "erode",
     [](const Hood& n) {
       for (auto& r : n)
         for (int v : r)
           if (!v) return 0;
       return 1;
     }},
    {0x4, "dilate",
     [](const Hood& n) {
       for (auto& r : n)
         for (int v : r)
           if (v) return 1;
       return 0;
     }},
    {0x8, "keep squares", [](const Hood& n) { return int(square(n, 1)); }},
    {0x10, "fill to squares", [](const Hood& n) { return int(!square(n, 0)); }},
    {0x20, "remove weak black",
     [](const Hood& n) { return int(n[1][1] && (square(n, 1) || (n[0][1] && n[2][1]) || (n[1][0] && n[1][2]))); }},
    {0x40, "fill weak white",
     [](const Hood& n) {
       // A white pixel stays white in a 2 x 2 white block or between two white pixels on opposite
       // sides; otherwise it turns black. Black pixels are left alone.
       return int(!(!n[1][1] && (square(n, 0) || (!n[0][1] && !n[2][1]) || (!n[1][0] && !n[1][2]))));
     }},
    {0x80, "spread", [](const Hood& n) { return int(n[1][1] || n[1][2] || n[2][1] || n[2][2]); }},
    {0x100, "outline",
     [](const Hood& n) {
       int all = 1;
       for (auto& r : n)
         for (int v : r) all &= v;
       return int(n[1][1] && !all);
     }},
};

// The filters of `mask` in table order; lines 0 and H - 1, the first 4
// pixels and the last 4 positions of the pitch keep their values.
Pixels reference(Pixels p, DWORD mask, DWORD pitch) {
  // The second bound matters when the width nearly fills the pitch: with 8 bytes it is 60, so a
  // page 64 wide keeps columns 60 to 63.
  const DWORD limit = std::min(p.width, pitch * 8 - 4);
  for (const Rule& rule : kRules) {
    if (!(mask & rule.bit)) continue;
    // Neighbours are read from this copy; reading p would mix in pixels that the same filter had
    // already changed above and to the left.
    const Pixels before = p;
    for (DWORD y = 1; y + 1 < p.height; ++y)
      for (DWORD x = 4; x < limit; ++x) {
        Hood n{};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const long u = long(x) + dx;
            // x starts at 4 and y stays off the first and last lines, so the right edge is the one
            // side that needs a check.
            n[dy + 1][dx + 1] = u < long(p.width) ? before.at(DWORD(u), y + dy) : 0;
          }
        p.at(x, y) = uint8_t(rule.apply(n));
      }
  }
  return p;
}

// The page goes in as ZGCOMPREE by default and must come out as ZGCOMPRAW, even with mask 0.
Pixels filtered(const Pixels& page, DWORD mask, DWORD format = ZGCOMPREE) {
  Image image(bitonal_image(page, format));
  EXPECT_EQ(IPLFilter(image, mask, nullptr), 0);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW});
  return bitonal_pixels(image);
}

TEST(IplFilter, EachFilterMatchesItsRule) {
  std::mt19937 rng(41);
  for (const Rule& rule : kRules) {
    for (DWORD width : {9u, 30u, 64u, 70u, 128u, 150u}) {
      const Pixels page = random_bitonal(width, 3 + rng() % 20, rng, 120 + rng() % 60);
      Image probe(bitonal_image(page, ZGCOMPRAW));
      const DWORD pitch = get(probe, IPLI_nPitch);
      EXPECT_EQ(filtered(page, rule.bit), reference(page, rule.bit, pitch)) << rule.name << " width " << width;
    }
  }
}

TEST(IplFilter, SeveralFiltersRunInTableOrder) {
  std::mt19937 rng(42);
  for (DWORD mask : {0x6u, 0x11u, 0x1FFu, 0x180u, 0x60u}) {
    const Pixels page = random_bitonal(77, 25, rng, 140);
    // The bits in 0xFE00 lie above the nine filters and must have no effect. The pitch of 12 gives
    // a limit of min(77, 92) = 77.
    EXPECT_EQ(filtered(page, mask | 0xFE00), reference(page, mask, 12)) << std::hex << mask;
  }
}

TEST(IplFilter, SmallExamples) {
  Pixels dot(16, 9);
  dot.at(8, 4) = 1;
  Pixels cross3 = dot, up_left = dot;
  for (DWORD y = 3; y <= 5; ++y)
    for (DWORD x = 7; x <= 9; ++x) cross3.at(x, y) = 1;
  // Spread looks right, down and down-right, so the dot at (8, 4) grows the opposite way, up and
  // to the left.
  up_left.at(7, 4) = up_left.at(8, 3) = up_left.at(7, 3) = 1;
  const Pixels blank(16, 9);
  for (DWORD mask : {0x1u, 0x8u, 0x20u}) EXPECT_EQ(filtered(dot, mask), blank) << mask;
  EXPECT_EQ(filtered(dot, 0x100), dot);
  EXPECT_EQ(filtered(dot, 0x4), cross3);
  EXPECT_EQ(filtered(dot, 0x80), up_left);

  Pixels hole(16, 9);
  std::fill(hole.data.begin(), hole.data.end(), 1);
  hole.at(8, 4) = 0;
  Pixels filled(16, 9);
  std::fill(filled.data.begin(), filled.data.end(), 1);
  for (DWORD mask : {0x1u, 0x10u, 0x40u}) EXPECT_EQ(filtered(hole, mask), filled) << mask;

  // An opening removes what is smaller than 3 x 3 and keeps a 3 x 3 block.
  Pixels specks(20, 12);
  // No 3 x 3 window fits into this 2 x 2 speck, so erosion wipes it out. The block below shrinks
  // to (13, 7), and dilation restores it.
  specks.at(6, 3) = specks.at(7, 3) = specks.at(6, 4) = specks.at(7, 4) = 1;
  for (DWORD y = 6; y <= 8; ++y)
    for (DWORD x = 12; x <= 14; ++x) specks.at(x, y) = 1;
  Pixels kept(20, 12);
  for (DWORD y = 6; y <= 8; ++y)
    for (DWORD x = 12; x <= 14; ++x) kept.at(x, y) = 1;
  EXPECT_EQ(filtered(specks, 0x6), kept);
}

TEST(IplFilter, EdgesKeepTheirValues) {
  std::mt19937 rng(43);
  const Pixels page = random_bitonal(40, 12, rng, 128);
  const Pixels out = filtered(page, 0x4 | 0x10);
  for (DWORD x = 0; x < 40; ++x) {
    EXPECT_EQ(out.at(x, 0), page.at(x, 0));
    EXPECT_EQ(out.at(x, 11), page.at(x, 11));
  }
  for (DWORD y = 0; y < 12; ++y)
    for (DWORD x = 0; x < 4; ++x) EXPECT_EQ(out.at(x, y), page.at(x, y));
  // Nothing spreads into the padding after the last pixel.
  Pixels edge(30, 5);
  for (DWORD y = 0; y < 5; ++y) edge.at(29, y) = 1;
  Image image(bitonal_image(edge, ZGCOMPRAW));
  ASSERT_EQ(IPLFilter(image, 0x4, nullptr), 0);
  // 30 pixels take three bytes and six bits, so the low two bits of byte 3 are padding, right next
  // to the black column 29.
  for (DWORD y = 0; y < 5; ++y) EXPECT_EQ(raw_line(image, LONG(y))[3] & 0x03, 0) << y;
}

TEST(IplFilter, MaskZeroOnlyConvertsAndRefusals) {
  std::mt19937 rng(44);
  const Pixels page = random_bitonal(33, 9, rng);
  EXPECT_EQ(filtered(page, 0), page);
  Image empty;
  EXPECT_EQ(IPLFilter(empty, 1, nullptr), ZERR_NOT_FOUND);
  EXPECT_EQ(IPLFilter(0, 1, nullptr), ZERR_BAD_HANDLE);
  Image gray(bitmap_image(random_bytes(8, 8, 1, rng)));
  EXPECT_EQ(IPLFilter(gray, 1, nullptr), ZERR_BAD_BITS);
  DWORD ms = 0xFFFF;
  Image image(bitonal_image(page, ZGCOMPREE));
  EXPECT_EQ(IPLFilter(image, 1, &ms), 0);
  EXPECT_NE(ms, 0xFFFFu);
}

}  // namespace
