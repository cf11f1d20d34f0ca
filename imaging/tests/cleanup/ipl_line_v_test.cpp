// Vertical ruled-line removal on synthetic 300-dpi pages.

#include <gtest/gtest.h>

#include "ipl/cleanup.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

struct Found {
  DWORD count = 0;
  DWORD start[4] = {}, top[4] = {}, width[4] = {}, length[4] = {};
};

// Filled by position in the tests, so the order of the fields is part of their meaning.
struct Params {
  LONG min_height = 200, max_width = 20, max_gap = 2, edge_clean = 2;
  BOOL protect = FALSE;
  LONG char_width = 0, char_height = 0;
};

// Erases on an image made from the page and hands back the result, whatever the status, so
// refusals can be compared with the untouched page.
Page remove_lines(const Page& page, const Params& k, Found& f, ZERR want = 0) {
  ipltest::Image image(image_of(page, 300));
  EXPECT_EQ(IPLLineVRemove(image, k.min_height, k.max_width, k.max_gap, k.edge_clean, k.protect, k.char_width,
                           k.char_height, nullptr, &f.count, f.start, f.top, f.width, f.length, 4, nullptr),
            want);
  return page_of(image);
}

TEST(IplLineVRemove, ARuledLineIsErasedWithItsGeometry) {
  Page page(600, 1300);
  page.fill(200, 100, 3, 1000);
  Found f;
  EXPECT_EQ(remove_lines(page, {}, f), Page(600, 1300));
  ASSERT_EQ(f.count, 1u);
  EXPECT_EQ(f.start[0], 200u);
  EXPECT_EQ(f.top[0], 100u);
  EXPECT_EQ(f.width[0], 4u);  // the usual width + 1
  EXPECT_EQ(f.length[0], 1000u);
}

TEST(IplLineVRemove, ShortAndWideLinesStay) {
  struct Case {
    const char* name;
    int width, height;
  };
  // The first case fails on height alone (150 against 200), the second on width alone (25 against
  // 20).
  for (Case c : {Case{"150 tall", 3, 150}, Case{"25 wide", 25, 800}}) {
    Page page(600, 1000);
    page.fill(200, 50, c.width, c.height);
    Found f;
    EXPECT_EQ(remove_lines(page, {}, f), page) << c.name;
    EXPECT_EQ(f.count, 0u) << c.name;
  }
}

TEST(IplLineVRemove, GapsOfOneLineAreCrossedAndThreeEndTheLine) {
  Page page(600, 1000);
  page.fill(300, 100, 2, 500);
  // Nine gaps leave pieces of at most 50 lines, far below the minimum height of 200, so the line
  // counts only when they are joined.
  for (int y = 150; y < 600; y += 50) page.fill(300, y, 2, 1, 0);
  Found f;
  EXPECT_EQ(remove_lines(page, {}, f), Page(600, 1000));
  EXPECT_EQ(f.count, 1u);
  EXPECT_EQ(f.length[0], 500u);

  Page broken(600, 1000);
  broken.fill(300, 100, 2, 300);
  broken.fill(300, 403, 2, 47);  // after a gap of 3 lines: a line of its own, too short
  Page want(600, 1000);
  want.fill(300, 403, 2, 47);
  EXPECT_EQ(remove_lines(broken, {}, f), want);
  EXPECT_EQ(f.count, 1u);
  EXPECT_EQ(f.length[0], 300u);
}

TEST(IplLineVRemove, ASidewaysDriftEndsTheLine) {
  Page page(800, 1000);
  page.fill(200, 100, 3, 400);
  for (int i = 0; i < 200; ++i) page.fill(200 + i, 500 + i, 3, 1);  // then 45 degrees
  Found f;
  const Page out = remove_lines(page, {}, f);
  EXPECT_EQ(f.count, 1u);
  // Stops 20 lines short of the bend, and the loop below starts 30 lines after it, so the exact
  // end of the line is left open.
  for (int y = 100; y < 480; ++y) EXPECT_FALSE(out.black(201, y)) << y;
  int kept = 0;
  for (int i = 30; i < 200; ++i) kept += out.black(201 + i, 500 + i);
  EXPECT_EQ(kept, 170);
}

TEST(IplLineVRemove, LinesAmongNoiseLeaveTheNoise) {
  std::mt19937 rng(340);
  for (int round = 0; round < 3; ++round) {
    Page noise = random_page(rng, 400, 600, 0.12, 30);
    // Clears columns x - 6 to x + 9, so the noise keeps its distance from lines up to 3 wide and
    // must survive to the pixel.
    for (int x : {60, 200, 330}) noise.fill(x - 6, 0, 16, 600, 0);
    Page page = noise;
    for (int x : {60, 200, 330}) page.fill(x, 40 + round * 5, 1 + round, 500);
    Found f;
    // The second removal feeds the failure message and runs only when the comparison fails.
    EXPECT_EQ(remove_lines(page, {}, f), noise) << round << "\n" << diff(remove_lines(page, {}, f), noise);
    EXPECT_EQ(f.count, 3u);
  }
}

TEST(IplLineVRemove, HostileParametersGiveStatuses) {
  Page page(100, 400);
  page.fill(40, 10, 2, 380);
  Found f;
  // Each entry has one negative value, the last being the character width with protection on; all
  // must give -24 and an unchanged page.
  for (Params k : {Params{-1}, Params{200, -1}, Params{200, 20, -5}, Params{200, 20, 2, 2, TRUE, -1}}) {
    EXPECT_EQ(remove_lines(page, k, f, -24), page);
  }
  remove_lines(page, Params{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, TRUE, 0x7FFFFFFF, 0x7FFFFFFF}, f);
  remove_lines(page, Params{0, 0, 0, 0, TRUE, 0, 0}, f);
  ipltest::Image image(image_of(page));
  // The result tables, the count and the time may all be null with a capacity of 0, and the line
  // is still erased.
  EXPECT_EQ(IPLLineVRemove(image, 200, 20, 2, 2, FALSE, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           0, nullptr),
            0);
  EXPECT_EQ(page_of(image), Page(100, 400));
}

}  // namespace
