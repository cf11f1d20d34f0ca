// Shade removal on synthetic forms: fields of regular dots, with and without
// handwriting over them, at 300 dpi.

#include <gtest/gtest.h>

#include <array>

#include "ipl/cleanup.h"
#include "ipl/process.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

struct Box {
  int x, y, w, h;
};

// Dots of dot x dot pixels every `period` pixels across and down the box.
void dot_grid(Page& p, Box b, int period, int dot) {
  for (int y = b.y; y + dot <= b.y + b.h; y += period)
    for (int x = b.x; x + dot <= b.x + b.w; x += period) p.fill(x, y, dot, dot);
}

struct Options {
  BOOL remove = 0, show = 0;
  LONG dot_w = 4, dot_h = 4, h_adjust = 1, v_adjust = 1, threshold = 0, min_w = 0, min_h = 0;
  DWORD capacity = 8;
};

constexpr LONG kUntouched = -12345;

struct Found {
  ZERR status = 0;
  DWORD count = 0xDEAD, removed = 0xDEAD, candidates = 0xDEAD;
  std::array<IPLClipRect, 8> rects{};
  std::array<LONG, 8> dots{};
};

Found deshade(HIPLIMAGE image, const Options& o) {
  std::array<LONG, 8> tops, lefts, widths, heights;
  Found f;
  for (auto* t : {&tops, &lefts, &widths, &heights, &f.dots}) t->fill(kUntouched);
  DWORD find_ms = 99, remove_ms = 99;
  f.status = IPLDeshade(image, o.remove, o.show, o.dot_w, o.dot_h, o.h_adjust, o.v_adjust, o.threshold, o.min_w,
                        o.min_h, &f.count, o.capacity, tops.data(), lefts.data(), widths.data(), heights.data(),
                        f.dots.data(), nullptr, &f.removed, &f.candidates, &find_ms, &remove_ms);
  for (size_t i = 0; i < f.rects.size(); ++i) f.rects[i] = {tops[i], lefts[i], widths[i], heights[i]};
  return f;
}

// Whether the region covers the box, reaching past it by at most `slack`
// pixels on each side.
::testing::AssertionResult covers(const IPLClipRect& r, Box b, int slack) {
  const bool ok = r.left <= b.x && r.top <= b.y && r.left + r.width >= b.x + b.w && r.top + r.height >= b.y + b.h &&
                  r.left >= b.x - slack && r.top >= b.y - slack && r.left + r.width <= b.x + b.w + slack &&
                  r.top + r.height <= b.y + b.h + slack;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "region top " << r.top << " left " << r.left << " width " << r.width
                                       << " height " << r.height;
}

constexpr Box kField{120, 100, 300, 200};

Page form() {
  Page p(600, 420);
  dot_grid(p, kField, 5, 3);
  p.fill(40, 20, 200, 6);  // a printed rule above the field
  return p;
}

TEST(IplDeshade, FindsAFieldOnceAndChangesNothing) {
  const Page page = form();
  ipltest::Image image(image_of(page));
  const Found f = deshade(image, {});
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 1u);  // the overlapping bands seed it once
  EXPECT_TRUE(covers(f.rects[0], kField, 16));
  EXPECT_EQ(f.dots[0], 3);
  EXPECT_EQ(f.removed, 0u);
  EXPECT_EQ(f.candidates, 0u);
  EXPECT_EQ(page_of(image), page);
  EXPECT_EQ(f.rects[1].top, kUntouched);
}

TEST(IplDeshade, PagesWithoutRegularDotsHaveNoRegions) {
  Page text(600, 420);
  for (int y = 30; y < 400; y += 40)  // lines of letters
    for (int x = 20; x < 560; x += 14) {
      text.fill(x, y, 3, 20);
      text.fill(x, y + 17, 9, 3);
    }
  Page noise(600, 420);
  std::mt19937 rng(7);
  for (int i = 0; i < 6000; ++i) noise.fill(int(rng() % 600), int(rng() % 420), 1 + int(rng() % 3), 1 + int(rng() % 3));
  for (const Page& page : {Page(600, 420), text, noise}) {
    ipltest::Image image(image_of(page));
    const Found f = deshade(image, {.remove = 1});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.count, 0u);
    EXPECT_EQ(page_of(image), page);
  }
}

// Grids of period 12 need 60 percent of their expected dots whatever the
// threshold; finer grids the threshold (50 when it is 0).
TEST(IplDeshade, ThePercentageFollowsThePeriod) {
  struct Case {
    int period, dot;
    LONG threshold;
    DWORD regions;
  } cases[] = {
      {5, 3, 0, 1}, {5, 3, 50, 1}, {5, 3, 90, 0}, {12, 9, 0, 1}, {12, 9, 90, 1}, {12, 6, 0, 0}, {12, 6, 10, 0},
  };
  for (const Case& c : cases) {
    Page page(600, 420);
    dot_grid(page, kField, c.period, c.dot);
    ipltest::Image image(image_of(page));
    const Found f = deshade(image, {.dot_w = 12, .dot_h = 12, .threshold = c.threshold});
    EXPECT_EQ(f.count, c.regions) << "period " << c.period << " dot " << c.dot << " threshold " << c.threshold;
  }
}

TEST(IplDeshade, MoreRegionsThanTheTableHolds) {
  Page page(600, 420);
  const Box upper{60, 40, 200, 120}, lower{300, 240, 240, 140};
  dot_grid(page, upper, 5, 3);
  dot_grid(page, lower, 5, 3);
  ipltest::Image image(image_of(page));
  const Found all = deshade(image, {});
  ASSERT_EQ(all.count, 2u);
  EXPECT_TRUE(covers(all.rects[0], upper, 16));
  EXPECT_TRUE(covers(all.rects[1], lower, 16));
  const Found first = deshade(image, {.capacity = 1});
  EXPECT_EQ(first.count, 2u);
  EXPECT_EQ(first.rects[0].top, all.rects[0].top);
  EXPECT_EQ(first.rects[1].top, kUntouched);
  EXPECT_EQ(first.dots[1], kUntouched);
}

TEST(IplDeshade, RegionsBelowTheMinimumSizeAreDropped) {
  const Page page = form();
  ipltest::Image image(image_of(page));
  EXPECT_EQ(deshade(image, {.min_w = 200, .min_h = 150}).count, 1u);
  EXPECT_EQ(deshade(image, {.min_w = 400}).count, 0u);
  EXPECT_EQ(deshade(image, {.min_h = 300}).count, 0u);
}

// A wide field with an empty patch in it (small enough that the field stays
// one region), handwritten strokes in the patch and one stroke across the
// dots.
struct Written {
  Page page;
  Page strokes;
};

Written written_form() {
  Written w{Page(640, 420), Page(640, 420)};
  dot_grid(w.page, {100, 100, 480, 200}, 5, 3);
  w.page.fill(150, 200, 90, 80, 0);  // the patch
  w.strokes.fill(160, 210, 6, 13);    // short strokes, 13 and 12 lines
  w.strokes.fill(190, 210, 6, 12);
  w.strokes.fill(170, 250, 60, 6);    // a stroke across, 6 lines thick
  w.strokes.fill(330, 110, 6, 150);   // a stroke down through the dots
  for (size_t i = 0; i < w.page.px.size(); ++i) w.page.px[i] |= w.strokes.px[i];
  return w;
}

// Black pixels of `got` more than `reach` pixels from any stroke.
int strays(const Page& got, const Page& strokes, int reach) {
  int n = 0;
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x) {
      if (!got.at(x, y)) continue;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy)
        for (int dx = -reach; dx <= reach && !near; ++dx) near = strokes.black(x + dx, y + dy);
      n += !near;
    }
  return n;
}

TEST(IplDeshade, RemovalTakesTheDotsAndKeepsTheStrokes) {
  const Written w = written_form();
  ipltest::Image image(image_of(w.page));
  const Found f = deshade(image, {.remove = 1});
  ASSERT_EQ(f.status, 0);
  ASSERT_EQ(f.count, 1u);
  EXPECT_EQ(f.removed, 0u);  // the counts are the last streak pass's: the first took every dot
  const Page got = page_of(image);
  for (size_t i = 0; i < got.px.size(); ++i) ASSERT_TRUE(!w.strokes.px[i] || got.px[i]) << "stroke pixel " << i;
  EXPECT_EQ(strays(got, w.strokes, 3), 0);
  // In the patch, away from the dots, exactly the strokes are left.
  for (int y = 205; y < 275; ++y)
    for (int x = 155; x < 235; ++x) EXPECT_EQ(got.at(x, y), w.strokes.at(x, y)) << x << "," << y;
}

// The vertical pass compares a line with at most 12 below it: a stroke 13
// lines tall survives, one of 12 does not, and a larger adjustment does as
// 12 does.
TEST(IplDeshade, TheVerticalPassComparesAtMostTwelveLines) {
  const Written w = written_form();
  ipltest::Image twelve(image_of(w.page)), beyond(image_of(w.page));
  ASSERT_EQ(deshade(twelve, {.remove = 1, .v_adjust = 9}).status, 0);  // dot height 3
  ASSERT_EQ(deshade(beyond, {.remove = 1, .v_adjust = 1000}).status, 0);
  const Page got = page_of(beyond);
  EXPECT_EQ(got, page_of(twelve));
  Page want(90, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 90; ++x) want.at(x, y) = got.at(150 + x, 200 + y);
  Page strokes(90, 80);
  strokes.fill(10, 10, 6, 13);  // the 12-line stroke and the 6-line one are gone
  EXPECT_EQ(want, strokes) << diff(want, strokes);
}

TEST(IplDeshade, RegionsAreFramedOnlyWhenRemoving) {
  const Page page = form();
  ipltest::Image found(image_of(page)), removed(image_of(page));
  const Found f = deshade(found, {.show = 1});
  ASSERT_EQ(f.count, 1u);
  EXPECT_EQ(page_of(found), page);
  ASSERT_EQ(deshade(removed, {.remove = 1, .show = 1}).count, 1u);
  const Page got = page_of(removed);
  const IPLClipRect r = f.rects[0];
  const int first = r.left / 8 - 1, bytes = (r.width + 7) / 8;
  for (int y : {r.top - 2, r.top + r.height + 2}) {
    for (int k = first; k < first + bytes; ++k)
      for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(got.at(k * 8 + bit, y), bit < 4) << "frame line " << y;
  }
  for (int y = r.top; y < r.top + r.height - 2; y += 7) EXPECT_TRUE(got.at(first * 8, y)) << y;
}

TEST(IplDeshade, RefusesNegativeSizesAndOtherPages) {
  const Page page = form();
  ipltest::Image image(image_of(page));
  LONG Options::*sizes[] = {&Options::dot_w,    &Options::dot_h, &Options::h_adjust,
                            &Options::v_adjust, &Options::min_w, &Options::min_h};
  for (auto size : sizes) {
    Options o{.remove = 1};
    o.*size = -1;
    const Found f = deshade(image, o);
    EXPECT_EQ(f.status, -24);
    EXPECT_EQ(f.count, 0u);
    EXPECT_EQ(f.removed, 0u);
  }
  EXPECT_EQ(page_of(image), page);

  ipltest::Image gray, empty;
  ipltest::shape(gray, 16, 4, ZGCOMPRAW, 8);
  ASSERT_EQ(IPLImageAllocate(gray, IPL_IMAGE_BLANK), 0);
  ipltest::shape(empty, 16, 4, ZGCOMPREE);
  EXPECT_EQ(deshade(gray, {}).status, -147);
  EXPECT_EQ(deshade(empty, {}).status, -7);
  EXPECT_EQ(deshade(0, {}).status, -16);
  EXPECT_EQ(deshade(0, {}).count, 0u);
}

}  // namespace
