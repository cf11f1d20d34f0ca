// Clip rectangles, clipping images and zone blanking.

#include <gtest/gtest.h>

#include "ipl/process.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

// Rectangles are listed as top, left, width, height, with the top first.
struct AdjustCase {
  IPLClipRect in;
  IPLClipRect out;
};

TEST(IplClipAdjust, Rules) {
  // Image 100 x 50.
  const AdjustCase cases[] = {
      {{0, 0, 0, 0}, {0, 0, 100, 50}},        // the whole image
      {{49, 10, 5, 5}, {0, 10, 5, 5}},        // top at the last line: 0
      {{60, 10, 5, 5}, {0, 10, 5, 5}},
      {{10, 99, 5, 5}, {10, 0, 5, 5}},        // left at the last column: 0
      {{10, 90, 40, 5}, {10, 90, 10, 5}},     // cut at the right edge
      {{40, 10, 5, 30}, {40, 10, 5, 10}},     // cut at the bottom
      {{-5, -7, 20, 20}, {0, 0, 20, 20}},     // negative corner held to the image
      {{5, 5, -3, -1}, {5, 5, 95, 45}},       // negative sizes reach the edges
      {{5, 5, 0x7FFFFFFF, 0x7FFFFFFF}, {5, 5, 95, 45}},
  };
  // A negative corner moves to 0 without shortening the size: -5, -7 with 20 x 20 stays 20 x 20. A
  // size is cut only by what remains after the corner, so left 90 with width 40 becomes 10. In the
  // last case the corner plus the size would overflow a signed 32-bit integer, so the cut must not
  // depend on that sum.
  for (const AdjustCase& c : cases) {
    IPLClipRect r = c.in;
    // The rectangle is adjusted in place and the same pointer comes back, so the case is copied
    // first.
    EXPECT_EQ(IPLClipAdjust(&r, 100, 50), &r);
    EXPECT_EQ(std::tie(r.top, r.left, r.width, r.height), std::tie(c.out.top, c.out.left, c.out.width, c.out.height))
        << c.in.top << "," << c.in.left << "," << c.in.width << "," << c.in.height;
  }
  EXPECT_EQ(IPLClipAdjust(nullptr, 10, 10), nullptr);
}

// Expects a rectangle that has already been through IPLClipAdjust: a size of 0 means an empty page
// here, not the rest of the image.
Page crop(const Page& p, const IPLClipRect& r) {
  Page out(r.width, r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) out.at(x, y) = p.at(r.left + x, r.top + y);
  return out;
}

TEST(IplImageClip, BitonalLineOfThePart) {
  Page page(60, 1);
  page.fill(10, 0, 10, 1);
  page.fill(30, 0, 10, 1);
  ipltest::Image source(image_of(page)), clipped;
  // Height 0 reaches down to the bottom, here the single line. Columns 15 to 34 are kept, so the
  // run 10-20 leaves 0-5 and the run 30-40 becomes 15-20 once 15 is subtracted.
  IPLClipRect r{0, 15, 20, 0};
  ASSERT_EQ(IPLImageClip(source, clipped, &r, nullptr), 0);
  EXPECT_EQ(row_runs(page_of(clipped), 0), (Runs{{0, 5}, {15, 20}}));
  EXPECT_EQ(ipltest::get(clipped, IPLI_dwCmpFmt), DWORD(ZGCOMPREE));
  EXPECT_EQ(ipltest::get(clipped, IPLI_nHDpi), 300u);
}

TEST(IplImageClip, RandomRectanglesMatchACrop) {
  std::mt19937 rng(110);
  for (int round = 0; round < 30; ++round) {
    const Page page = random_page(rng, 50 + round, 20, 0.5, 7);
    std::uniform_int_distribution<int> any(-10, 70);
    // The remainder keeps the sign, so tops run from -10 to 24 and heights from -10 to 29. That
    // covers negative corners, sizes that mean "to the edge" and tops below the 20 lines of the
    // page.
    IPLClipRect r{any(rng) % 25, any(rng), any(rng), any(rng) % 30};
    IPLClipRect want = r;
    IPLClipAdjust(&want, page.w, page.h);
    ipltest::Image source(image_of(page)), clipped;
    DWORD ms = 77;
    ASSERT_EQ(IPLImageClip(source, clipped, &r, &ms), 0);
    // The clip writes the adjusted rectangle back through its pointer, so the caller learns which
    // part was really taken.
    EXPECT_EQ(std::tie(r.top, r.left, r.width, r.height), std::tie(want.top, want.left, want.width, want.height));
    EXPECT_EQ(page_of(clipped), crop(page, want)) << diff(page_of(clipped), crop(page, want));
    EXPECT_NE(ms, 77u);
  }
}

TEST(IplImageClip, GrayLinesAreCutBytes) {
  ipltest::Image gray, clipped;
  ipltest::shape(gray, 10, 4, ZGCOMPRAW, 8);
  // Lines of 10 pixels are supplied 12 bytes apart. The 48 bytes all differ, so a byte taken from
  // a wrong row or column shows up.
  std::vector<uint8_t> data(12 * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  ASSERT_EQ(IPLImageDataStore(gray, data.data(), 12, 4, IPL_STORE_LAST), 0);
  IPLClipRect r{1, 3, 4, 2};
  ASSERT_EQ(IPLImageClip(gray, clipped, &r, nullptr), 0);
  EXPECT_EQ(ipltest::get(clipped, IPLI_nWidth), 4u);
  EXPECT_EQ(ipltest::get(clipped, IPLI_uBitsPerSample), 8u);
  for (LONG y = 0; y < 2; ++y) {
    const auto line = ipltest::raw_line(clipped, y);
    // The first byte expected is data[1 * 12 + 3], which is 15.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(line[x], data[(y + 1) * 12 + 3 + x]);
  }
}

TEST(IplImageClip, Refusals) {
  Page page(20, 3);
  ipltest::Image source(image_of(page)), clipped, empty;
  // All zeros selects the whole image, so the rectangle itself gives no reason for a refusal.
  IPLClipRect r{};
  EXPECT_EQ(IPLImageClip(source, clipped, nullptr, nullptr), -108);
  EXPECT_EQ(IPLImageClip(0, clipped, &r, nullptr), -16);
  EXPECT_EQ(IPLImageClip(source, 0, &r, nullptr), -16);
  EXPECT_EQ(IPLImageClip(empty, clipped, &r, nullptr), -7);
  // The same destination served in the refused calls above, so this also shows that they left no
  // lines in it.
  ASSERT_EQ(IPLImageClip(source, clipped, &r, nullptr), 0);
  EXPECT_EQ(IPLImageClip(source, clipped, &r, nullptr), -8);  // the destination has lines
}

// The page is taken by value, so the caller's copy stays as it was. The rectangle must already be
// adjusted.
Page blank_zone(Page p, const IPLClipRect& r, bool white) {
  p.fill(r.left, r.top, r.width, r.height, white ? 0 : 1);
  return p;
}

TEST(IplZoneBlank, LinesOfThePart) {
  Page page(40, 3);  // a top on the last line would read as 0
  page.fill(0, 0, 20, 1);
  ipltest::Image image(image_of(page));
  // Blanking 5-15 inside the run 0-20 splits it in two, while the black zone on the next line
  // makes a run where there was none.
  IPLClipRect white{0, 5, 10, 1};
  ASSERT_EQ(IPLZoneBlank(image, &white, TRUE, nullptr), 0);
  IPLClipRect black{1, 5, 10, 1};
  ASSERT_EQ(IPLZoneBlank(image, &black, FALSE, nullptr), 0);
  const Page got = page_of(image);
  EXPECT_EQ(row_runs(got, 0), (Runs{{0, 5}, {15, 20}}));
  EXPECT_EQ(row_runs(got, 1), (Runs{{5, 15}}));
}

TEST(IplZoneBlank, RandomZonesMatchAFill) {
  std::mt19937 rng(652);
  for (int round = 0; round < 40; ++round) {
    const Page page = random_page(rng, 64, 16, 0.5, 9);
    std::uniform_int_distribution<int> any(-5, 70);
    IPLClipRect r{any(rng) % 18, any(rng), any(rng), any(rng) % 18};
    // The call gets the raw rectangle and has to adjust it itself; only the expected page uses
    // this adjusted copy.
    IPLClipRect adjusted = r;
    IPLClipAdjust(&adjusted, page.w, page.h);
    const bool white = round % 2 == 0;
    ipltest::Image image(image_of(page));
    ASSERT_EQ(IPLZoneBlank(image, &r, white, nullptr), 0);
    const Page want = blank_zone(page, adjusted, white);
    EXPECT_EQ(page_of(image), want) << diff(page_of(image), want);
  }
}

TEST(IplZoneBlank, ABlackZoneTouchingARunJoinsIt) {
  Page page(30, 1);
  page.fill(10, 0, 5, 1);
  ipltest::Image image(image_of(page));
  IPLClipRect r{0, 4, 6, 1};  // [4, 10) ends where the run starts
  ASSERT_EQ(IPLZoneBlank(image, &r, FALSE, nullptr), 0);
  // One run is expected, not 4-10 followed by 10-15.
  EXPECT_EQ(row_runs(page_of(image), 0), (Runs{{4, 15}}));
}

TEST(IplInvertColor, ComplementsEveryByte) {
  uint8_t bytes[5] = {0, 0xFF, 0x0F, 0xA5, 7};
  // Only four of the five bytes are passed, so the 7 at the end must survive.
  IPLInvertColor(bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0xFF, 0, 0xF0, 0x5A, 7}));
  // A null pointer must be tolerated even with a count that is not zero.
  IPLInvertColor(nullptr, 10);
}

}  // namespace
