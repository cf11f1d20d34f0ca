// Horizontal ruled-line removal on synthetic 300-dpi pages.

#include <gtest/gtest.h>

#include "ipl/cleanup.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

// The tables have four slots to match the capacity of 4 that remove_lines() passes; change both
// together.
struct Found {
  DWORD count = 0;
  DWORD start[4] = {}, top[4] = {}, thickness[4] = {}, length[4] = {};
};

// The tests fill this by position, as in Params{200, -1} for a negative max_thickness, so the
// order of the fields matters.
struct Params {
  LONG min_length = 200, max_thickness = 20, max_gap = 2, edge_clean = 2;
  BOOL protect = FALSE;
  LONG char_width = 0, char_height = 0;
};

// Works on an image built from the page, so the caller's page stays as it was. The result is
// returned after a refusal too, which lets a test check that nothing was erased.
Page remove_lines(const Page& page, const Params& k, Found& f, ZERR want = 0) {
  ipltest::Image image(image_of(page, 300));
  DWORD ms = 0;
  EXPECT_EQ(IPLLineHRemove(image, k.min_length, k.max_thickness, k.max_gap, k.edge_clean, k.protect, k.char_width,
                           k.char_height, nullptr, &f.count, f.start, f.top, f.thickness, f.length, 4, &ms),
            want);
  return page_of(image);
}

TEST(IplLineHRemove, ARuledLineIsErasedWithItsGeometry) {
  Page page(1300, 120);
  page.fill(100, 50, 1000, 3);
  Found f;
  EXPECT_EQ(remove_lines(page, {}, f), Page(1300, 120));
  ASSERT_EQ(f.count, 1u);
  EXPECT_EQ(f.start[0], 100u);
  EXPECT_EQ(f.top[0], 50u);
  EXPECT_EQ(f.thickness[0], 3u);
  EXPECT_EQ(f.length[0], 1000u);
}

TEST(IplLineHRemove, ShortAndThickBandsStay) {
  struct Case {
    const char* name;
    int length, thickness;
  };
  // Each case breaks one limit and meets the other: 150 is below the minimum length of 200, and 21
  // is just one over the maximum thickness of 20.
  for (Case c : {Case{"150 long", 150, 3}, Case{"25 thick", 1000, 25}, Case{"21 thick", 600, 21}}) {
    Page page(1300, 120);
    page.fill(100, 40, c.length, c.thickness);
    Found f;
    EXPECT_EQ(remove_lines(page, {}, f), page) << c.name;
    EXPECT_EQ(f.count, 0u) << c.name;
  }
}

TEST(IplLineHRemove, GapsUpToTheMaximumAreBridged) {
  Page page(1300, 60);
  page.fill(100, 20, 1000, 2);
  // The gaps cut the line into pieces of at most 198 columns, all shorter than the minimum of 200,
  // so it is found only if the gaps are bridged. The reported length includes them.
  for (int x = 200; x < 1000; x += 100) page.fill(x, 20, 2, 2, 0);  // gaps of 2 columns
  Found f;
  EXPECT_EQ(remove_lines(page, {}, f), Page(1300, 60));
  EXPECT_EQ(f.count, 1u);
  EXPECT_EQ(f.length[0], 1000u);
}

// A line flat for 400 columns, then 3 lines thick stepping one line down
// (or up) every two columns for 200 columns (about 27 degrees).
Page bent_line(int direction) {
  Page page(1000, 300);
  page.fill(100, 150, 400, 3);
  for (int i = 0; i < 200; ++i) page.fill(500 + i, 150 + direction * (i / 2), 1, 3);
  return page;
}

TEST(IplLineHRemove, ADescentBeyondTheBendEndsTheLine) {
  const Page page = bent_line(+1);
  Found f;
  const Page out = remove_lines(page, {}, f);
  ASSERT_GE(f.count, 1u);
  // The check stops 20 columns before the bend at 500, leaving open where exactly the line ends.
  for (int x = 100; x < 480; ++x) EXPECT_FALSE(out.black(x, 151)) << x;  // the flat part is gone
  int kept = 0;
  for (int x = 560; x < 700; ++x) kept += out.black(x, 150 + (x - 500) / 2 + 1);
  EXPECT_EQ(kept, 140);  // the descent stays
}

TEST(IplLineHRemove, ARisingLineIsFollowed) {
  const Page page = bent_line(-1);
  Found f;
  const Page out = remove_lines(page, {}, f);
  EXPECT_EQ(f.count, 1u);
  int left = 0;
  for (int x = 100; x < 700; ++x)
    for (int y = 0; y < 300; ++y) left += out.black(x, y);
  // The drawn line has 600 columns of 3 pixels, so fewer than 60 pixels left means less than 20
  // full columns.
  EXPECT_LT(left, 60);  // at most a few columns at the end
}

TEST(IplLineHRemove, CharacterStrokesCrossingTheLine) {
  Page page(1300, 120);
  page.fill(100, 50, 1000, 3);
  page.fill(500, 38, 3, 27);  // a stroke 3 wide, 12 lines above and below the line
  Params k;
  k.protect = TRUE;
  k.char_width = 4;
  k.char_height = 5;
  Found f;
  Page out = remove_lines(page, k, f);
  EXPECT_EQ(f.count, 1u);
  Page want(1300, 120);
  want.fill(500, 38, 3, 27);
  EXPECT_EQ(out, want) << diff(out, want);
  // Without protection the stroke is cut through the line and its edges.
  out = remove_lines(page, {}, f);
  want.fill(500, 48, 3, 7, 0);
  EXPECT_EQ(out, want) << diff(out, want);
}

TEST(IplLineHRemove, LinesAmongNoiseLeaveTheNoise) {
  std::mt19937 rng(118);
  for (int round = 0; round < 4; ++round) {
    Page noise = random_page(rng, 900, 200, 0.15, 5);
    // Clears lines y - 4 to y + 7. The thickest line, 4 in the last round, still has 4 white lines
    // on both sides, more than the 2 that edge cleaning reaches.
    for (int y : {40, 100, 160}) noise.fill(0, y - 4, 900, 12, 0);  // room around the lines
    Page page = noise;
    for (int y : {40, 100, 160}) page.fill(50 + round * 10, y, 700, 1 + round);
    Found f;
    EXPECT_EQ(remove_lines(page, {}, f), noise) << round;
    EXPECT_EQ(f.count, 3u);
  }
}

TEST(IplLineHRemove, HostileParametersGiveStatuses) {
  Page page(400, 60);
  page.fill(10, 20, 380, 3);
  Found f;
  // One parameter is negative in each entry; the call must return -24 and leave the page alone.
  for (Params k : {Params{-1}, Params{200, -1}, Params{200, 20, -5}, Params{200, 20, 2, -2}}) {
    EXPECT_EQ(remove_lines(page, k, f, -24), page);
  }
  // Sums with these values could overflow. Just the status 0 is checked here and for the zeros
  // below; the resulting page is ignored.
  Params huge{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, TRUE, 0x7FFFFFFF, 0x7FFFFFFF};
  remove_lines(page, huge, f);
  Params zero{0, 0, 0, 0, TRUE, 0, 0};
  remove_lines(page, zero, f);
  // No tables and no time asked for.
  ipltest::Image image(image_of(page, 0));
  EXPECT_EQ(IPLLineHRemove(image, 200, 20, 2, 2, FALSE, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           0, nullptr),
            0);
  EXPECT_EQ(page_of(image), Page(400, 60));
}

}  // namespace
