// Border removal against a per-pixel version of its rule.

#include <gtest/gtest.h>

#include "ipl/cleanup.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

// Whitens the black run at x of row y; returns its end.
int whiten_run(Page& p, int x, int y) {
  while (x < p.w && p.at(x, y)) p.at(x++, y) = 0;
  return x;
}

// The rule, pixel by pixel: left edges of every row first, then right edges.
bool reference(Page& p, int n) {
  // Each row stands alone, so finishing the left pass on the whole page before the right pass
  // begins gives the same result as doing both passes row by row.
  bool changed = false;
  for (int y = 0; y < p.h; ++y) {
    // Column 0 acts as the end of a run before the row, so the first gap is the distance from the
    // left edge.
    int previous_end = 0;
    for (int x = 0;; ) {
      while (x < p.w && !p.at(x, y)) ++x;
      // The gap is measured from the end of the run just whitened, which lets removal chain
      // inward. With n 5, runs at 3-10, 14-30 and 40-50 give gaps of 3, 4 and 10, so the third
      // stays.
      if (x >= p.w || x - previous_end > n) break;
      changed = true;
      previous_end = x = whiten_run(p, x, y);
    }
  }
  for (int y = 0; y < p.h; ++y) {
    int previous_start = p.w;
    for (int x = p.w - 1;;) {
      while (x >= 0 && !p.at(x, y)) --x;
      // Here x is the run's last black column, so x + 1 is its exclusive end. In a row of 100 with
      // n 5, a run 90-97 has a gap of 3 and goes; the next, ending at 60, is 30 away from 90 and
      // stays.
      if (x < 0 || previous_start - (x + 1) > n) break;
      changed = true;
      while (x >= 0 && p.at(x, y)) p.at(x--, y) = 0;
      previous_start = x + 1;
    }
  }
  return changed;
}

// Runs are half-open: the start is black, the end is the first white column after it.
Page one_row(int w, const Runs& runs) {
  Page p(w, 1);
  for (auto [s, e] : runs) p.fill(s, 0, e - s, 1);
  return p;
}

struct RowCase {
  const char* name;
  int n;
  Runs in;
  Runs out;
  bool changed;
};

TEST(IplBorderRemove, RowsOfTheRule) {
  const RowCase cases[] = {
      {"chained by gaps of 3 and 4", 5, {{3, 10}, {14, 30}}, {}, true},
      {"chain stops at a wider gap", 5, {{3, 10}, {14, 30}, {40, 50}}, {{40, 50}}, true},
      {"first run beyond the noise width", 5, {{6, 10}}, {{6, 10}}, false},
      {"black from 2 to the edge", 5, {{2, 100}}, {}, true},
      {"last run 3 from the edge", 5, {{50, 60}, {90, 97}}, {{50, 60}}, true},
      {"last run 3 from the edge, N 2", 2, {{50, 60}, {90, 97}}, {{50, 60}, {90, 97}}, false},
      {"white line", 5, {}, {}, false},
      {"N 0 keeps a run at 1", 0, {{1, 5}, {40, 50}}, {{1, 5}, {40, 50}}, false},
      {"N 0 drops runs at the edges", 0, {{0, 5}, {40, 50}, {90, 100}}, {{40, 50}}, true},
      {"right chain", 4, {{20, 30}, {70, 80}, {84, 90}, {93, 98}}, {{20, 30}}, true},
  };
  for (const RowCase& c : cases) {
    ipltest::Image image(image_of(one_row(100, c.in)));
    // Neither 0 nor 1, so the check below also shows that the call stored a plain 0 or 1.
    BOOL changed = 7;
    ASSERT_EQ(IPLBorderRemove(image, c.n, nullptr, &changed, nullptr), 0) << c.name;
    EXPECT_EQ(page_of(image), one_row(100, c.out)) << c.name << "\n" << diff(page_of(image), one_row(100, c.out));
    EXPECT_EQ(changed, c.changed ? 1 : 0) << c.name;
  }
}

TEST(IplBorderRemove, RandomPagesMatchThePixelRule) {
  std::mt19937 rng(15);
  for (int round = 0; round < 40; ++round) {
    const int n = round % 9;
    // The width grows by 7 from 37 to 310, so rows end at every bit offset within a byte.
    Page page = random_page(rng, 37 + round * 7, 12, 0.3 + 0.015 * round, 1 + round % 6);
    ipltest::Image image(image_of(page));
    // The reference edits its page in place, so it works on a copy.
    Page want = page;
    const bool want_changed = reference(want, n);
    BOOL changed = 0;
    DWORD ms = 99;
    ASSERT_EQ(IPLBorderRemove(image, n, nullptr, &changed, &ms), 0);
    EXPECT_EQ(page_of(image), want) << "round " << round << "\n" << diff(page_of(image), want);
    EXPECT_EQ(changed != 0, want_changed);
    EXPECT_NE(ms, 99u);
  }
}

TEST(IplBorderRemove, Refusals) {
  Page page(40, 3);
  // Black at column 0 would be removed with a noise width of 5, so an unchanged page shows that
  // the refused calls did no work.
  page.fill(0, 0, 5, 3);
  ipltest::Image image(image_of(page));
  BOOL changed = 0;
  EXPECT_EQ(IPLBorderRemove(image, 5, nullptr, nullptr, nullptr), -32502);
  EXPECT_EQ(IPLBorderRemove(image, -1, nullptr, &changed, nullptr), -24);
  EXPECT_EQ(page_of(image), page);
  EXPECT_EQ(IPLBorderRemove(0, 5, nullptr, &changed, nullptr), -16);

  ipltest::Image gray;
  ipltest::shape(gray, 16, 2, ZGCOMPRAW, 8);
  // Lines are allocated so that the refusal concerns the 8-bit format and not an image without
  // lines, which has its own status below.
  ASSERT_EQ(IPLImageAllocate(gray, IPL_IMAGE_BLANK), 0);
  EXPECT_EQ(IPLBorderRemove(gray, 5, nullptr, &changed, nullptr), -147);

  ipltest::Image empty;
  ipltest::shape(empty, 16, 2, ZGCOMPREE);
  EXPECT_EQ(IPLBorderRemove(empty, 5, nullptr, &changed, nullptr), -7);
}

TEST(IplBorderRemove, MalformedLinesAreRefusedUntouched) {
  // Columns that fall back, and a record without a column at the width.
  const std::vector<std::vector<uint16_t>> bad = {
      {14, 2, 9, 5, 20, 20, 20},
      {10, 2, 9, 12, 15},
  };
  for (const auto& record : bad) {
    ipltest::Image image;
    ipltest::shape(image, 20, 1, ZGCOMPREE);
    // The store accepts both records as they are; it is the border removal that has to notice
    // them.
    ASSERT_EQ(IPLImageDataStore(image, record.data(), 0, 1, IPL_STORE_LAST), 0);
    BOOL changed = 0;
    EXPECT_EQ(IPLBorderRemove(image, 5, nullptr, &changed, nullptr), -22);
    void* line = nullptr;
    ASSERT_EQ(ipltest::line_address(image, 0, line), 0);
    // The length word counts bytes and includes itself, 14 for seven words, so this compares the
    // whole record.
    EXPECT_EQ(std::memcmp(line, record.data(), record.size() * 2), 0);
  }
}

}  // namespace
