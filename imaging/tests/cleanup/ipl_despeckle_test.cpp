// Speck and streak removal against a per-pixel version of its rule.

#include <gtest/gtest.h>

#include <algorithm>

#include "ipl/cleanup.h"
#include "ipl/process.h"
#include "run_pages.h"

using namespace cleantest;

namespace {

// The streak width counts only while streaks is on.
struct Params {
  bool specks = true, streaks = false;
  int speck_w = 3, speck_h = 3, streak_w = 1;
};

// Here removed counts whitened streaks and whole blobs, while candidates counts every run short
// enough to be examined, whether or not it is removed.
struct Result {
  Page page;
  DWORD removed = 0, candidates = 0;
};

// The rule on pixels: rows top to bottom, runs left to right; a candidate
// streak is whitened, a candidate with nothing black above it (corners
// count) tops a blob (8-connected pixels), whitened when its box fits.
Result reference(Page p, const IPLClipRect* area_in, const Params& k) {
  // Without an area the zero rectangle stands in, which the adjustment turns into the whole page.
  IPLClipRect area = area_in ? *area_in : IPLClipRect{0, 0, 0, 0};
  IPLClipAdjust(&area, p.w, p.h);
  const int streak = k.streaks ? k.streak_w : 0;
  // A switch that is off adds a length of 0. With both off no run is short enough, so there are no
  // candidates at all.
  const int longest = k.specks ? std::max(k.speck_w, streak) : streak;
  Result r;
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      // Only the first pixel of a run starts an examination. The pixel to the left is read from
      // the page even outside the area, so a run that began left of the area is passed over.
      if (!p.black(x, y) || p.black(x - 1, y)) continue;
      // The run is measured to its real end, which may lie beyond the right side of the area.
      int e = x;
      while (e < p.w && p.at(e, y)) ++e;
      if (e - x > longest) continue;
      ++r.candidates;
      if (e - x <= streak) {
        // Whitening at once matters for the rows below: a run under a removed streak no longer has
        // that black above it and may top a blob itself.
        for (int i = x; i < e; ++i) p.at(i, y) = 0;
        ++r.removed;
        continue;
      }
      if (!k.specks) continue;
      bool above = false;
      // The range goes from one column before the run to one after it, so black that touches only
      // at a corner counts too.
      for (int i = x - 1; i <= e; ++i) above = above || p.black(i, y - 1);
      // The run has already been counted as a candidate. That is why a 3 x 4 block gives four
      // candidates, though only its top row leads to a trace.
      if (above) continue;
      // The flood fill is bounded by the page and not by the area, so a blob that starts inside
      // the area is measured, and whitened, as a whole.
      std::vector<std::pair<int, int>> blob{{x, y}}, todo{{x, y}};
      Page seen(p.w, p.h);
      seen.at(x, y) = 1;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (p.black(cx + dx, cy + dy) && !seen.at(cx + dx, cy + dy)) {
              seen.at(cx + dx, cy + dy) = 1;
              blob.emplace_back(cx + dx, cy + dy);
              todo.emplace_back(cx + dx, cy + dy);
            }
      }
      // The box starts out inside-out, so the first pixel sets all four sides.
      int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
      for (auto [bx, by] : blob) x0 = std::min(x0, bx), x1 = std::max(x1, bx), y0 = std::min(y0, by), y1 = std::max(y1, by);
      // Both maxima are inclusive, hence the added 1. A diagonal from 5,3 to 8,6 measures 4 x 4
      // and is kept under a 3 x 3 limit.
      if (x1 + 1 - x0 > k.speck_w || y1 - y0 + 1 > k.speck_h) continue;
      for (auto [bx, by] : blob) p.at(bx, by) = 0;
      ++r.removed;
    }
  }
  r.page = p;
  return r;
}

Result run(const Page& page, const IPLClipRect* area, const Params& k) {
  // Each call builds a fresh image, so one page can be run with several settings.
  ipltest::Image image(image_of(page));
  Result r;
  EXPECT_EQ(IPLDespeckle(image, area, k.specks, k.streaks, k.speck_w, k.speck_h, k.streak_w, nullptr, &r.removed,
                         &r.candidates, nullptr),
            0);
  r.page = page_of(image);
  return r;
}

void expect_same(const Result& got, const Result& want, const std::string& what) {
  EXPECT_EQ(got.page, want.page) << what << "\n" << diff(got.page, want.page);
  EXPECT_EQ(got.removed, want.removed) << what;
  EXPECT_EQ(got.candidates, want.candidates) << what;
}

TEST(IplDespeckle, ShapesAtTheLimits) {
  struct Case {
    const char* name;
    int x, y, w, h;
    bool removed;
    DWORD candidates;
  };
  const Case cases[] = {
      {"3 x 3 square", 10, 5, 3, 3, true, 1},
      {"3 x 4 square", 10, 5, 3, 4, false, 4},  // each of its runs is examined
      {"4 x 3 square", 10, 5, 4, 3, false, 0},  // runs longer than 3
      {"1 x 1 dot", 10, 5, 1, 1, true, 1},
  };
  for (const Case& c : cases) {
    Page page(40, 20);
    page.fill(c.x, c.y, c.w, c.h);
    const Result got = run(page, nullptr, Params{});
    EXPECT_EQ(got.page == Page(40, 20), c.removed) << c.name;
    EXPECT_EQ(got.removed, c.removed ? 1u : 0u) << c.name;
    EXPECT_EQ(got.candidates, c.candidates) << c.name;
  }
}

TEST(IplDespeckle, PixelsMeetingAtACornerAreOneBlob) {
  Page page(20, 10);
  page.at(5, 3) = page.at(6, 4) = page.at(7, 5) = page.at(8, 6) = 1;  // a diagonal 4 x 4
  const Result got = run(page, nullptr, Params{});
  EXPECT_EQ(got.page, page);  // 4 x 4 does not fit 3 x 3
  Params wide;
  wide.speck_w = wide.speck_h = 4;
  const Result gone = run(page, nullptr, wide);
  EXPECT_EQ(gone.page, Page(20, 10));
  EXPECT_EQ(gone.removed, 1u);
}

TEST(IplDespeckle, StreaksAlone) {
  Page page(30, 4);
  page.fill(2, 0, 1, 4);  // a vertical scratch: a 1-pixel run on every line
  page.fill(10, 1, 2, 1);
  page.fill(20, 2, 5, 1);
  Params k;
  // With specks off the longest candidate is the streak width of 1. The runs of 2 and 5 are not
  // even counted, and the scratch counts once on each of its four lines.
  k.specks = false;
  k.streaks = true;
  const Result got = run(page, nullptr, k);
  Page want = page;
  want.fill(2, 0, 1, 4, 0);
  EXPECT_EQ(got.page, want);
  EXPECT_EQ(got.removed, 4u);
  EXPECT_EQ(got.candidates, 4u);
  k.streaks = false;  // neither switch: no candidate at all
  EXPECT_EQ(run(page, nullptr, k).page, page);
}

TEST(IplDespeckle, RunsStartingLeftOfTheAreaAreNotExamined) {
  Page page(30, 6);
  page.fill(8, 2, 3, 1);
  // The area begins at column 9, inside the run 8-11, and its height of 0 reaches the bottom.
  IPLClipRect area{0, 9, 10, 0};
  Result got = run(page, &area, Params{});
  EXPECT_EQ(got.page, page);
  EXPECT_EQ(got.candidates, 0u);
}

TEST(IplDespeckle, ASpeckOnTheBottomLine) {
  Page page(20, 6);
  // Row 5 is the last of six, so the blob has no white row beneath it to end it.
  page.fill(4, 5, 2, 1);
  EXPECT_EQ(run(page, nullptr, Params{}).page, Page(20, 6));
}

TEST(IplDespeckle, RandomPagesMatchThePixelRule) {
  std::mt19937 rng(112);
  for (int round = 0; round < 60; ++round) {
    // The first and last two rows stay white: a trace that reaches the
    // image's edge stops following that direction, which a flood fill does not.
    Page page = random_page(rng, 40 + round, 24, 0.12 + 0.004 * round, 1 + round % 4);
    page.fill(0, 0, page.w, 2, 0);
    page.fill(0, page.h - 2, page.w, 2, 0);
    Params k;
    k.streaks = round % 3 != 0;
    // Streaks are off whenever this is 0, so the widths tried with streaks on are 1 and 2.
    k.streak_w = round % 3;
    k.speck_w = 1 + round % 5;
    // The height moves on once every five rounds while the width moves every round, so the first
    // 25 rounds cover each pairing of 1 to 5.
    k.speck_h = 1 + (round / 5) % 5;
    // Rows 3 to 17 and columns 5 to 34 fit the smallest page of 40 x 24, so this area is used
    // without adjustment.
    IPLClipRect area{3, 5, 30, 15};
    const IPLClipRect* a = round % 2 ? &area : nullptr;
    expect_same(run(page, a, k), reference(page, a, k), "round " + std::to_string(round));
  }
}

TEST(IplDespeckle, HostileSizesGiveStatuses) {
  Page page(50, 50);
  page.fill(5, 5, 40, 40);
  // Whitening the even columns leaves the 20 odd ones from 5 to 43. Below the bar they have 39
  // rows, and 39 * 20 + 1 gives the 781 runs.
  for (int i = 0; i < 50; i += 2) page.fill(i, 0, 1, 50, 0);
  page.fill(5, 5, 40, 1);  // a comb: one bar and 20 teeth, 781 runs in one blob
  ipltest::Image image(image_of(page));
  DWORD removed = 9, candidates = 9;
  EXPECT_EQ(IPLDespeckle(image, nullptr, TRUE, FALSE, -1, 3, 1, nullptr, &removed, &candidates, nullptr), -24);
  // The count is cleared even when the call is refused, so the 9 does not survive.
  EXPECT_EQ(removed, 0u);
  // Limits this large make the 40-pixel bar a candidate and set no practical bound on the blob
  // below it; the call must answer with a status.
  EXPECT_EQ(IPLDespeckle(image, nullptr, TRUE, FALSE, 0x7FFFFFFF, 0x7FFFFFFF, 1, nullptr, &removed, nullptr, nullptr),
            -4);
  EXPECT_EQ(IPLDespeckle(0, nullptr, TRUE, FALSE, 3, 3, 1, nullptr, nullptr, nullptr, nullptr), -16);
}

}  // namespace
