// Run-image scaling against a per-pixel version of its rule.

#include <gtest/gtest.h>

#include "ipl/scale.h"
#include "ipl/settings.h"
#include "run_pages.h"
#include "scale/scale_coords.h"

using namespace cleantest;

namespace {

// A ratio N:M maps coordinate c to c x M / N, so hn = 2, hm = 1 halves the width. The tests fill
// this by position, emphasis flags last; an empty {} keeps the page at 1:1.
struct Factors {
  int hn = 1, hm = 1, vn = 1, vm = 1;
  bool he = false, ve = false;
};

// Output row of one source row: each black run [s, e) becomes
// [s x M / N, e x M / N); an empty result keeps one column with emphasis
// unless it falls on column 0.
std::vector<uint8_t> scale_row(const Page& p, int y, const Factors& f, int out_w) {
  std::vector<uint8_t> row(size_t(out_w), 0);
  for (auto [s, e] : row_runs(p, y)) {
    // Both ends are scaled from the source and truncated, so widths depend on position: at 2:1,
    // [1, 2) becomes [0, 1) but [10, 11) becomes the empty [5, 5).
    int a = std::min(s * f.hm / f.hn, out_w), b = std::min(e * f.hm / f.hn, out_w);
    if (b <= a) {
      if (!f.he || b == 0) continue;
      b = a + 1;
    }
    // The check against out_w matters for emphasis: at 2:1 on 41 columns, run [40, 41) gives a =
    // 20 and b = 21 in a row of only 20 columns.
    for (int x = a; x < b && x < out_w; ++x) row[size_t(x)] = 1;
  }
  return row;
}

// Walks the source lines in order and writes an output line at each one that starts a new scaled
// position, then repeats it when enlarging. Both loops stop at out_h: 5 lines at 2:1 have starts
// at 0, 2 and 4 but room for two.
Page reference(const Page& p, const Factors& f) {
  const int out_w = p.w * f.hm / f.hn, out_h = p.h * f.vm / f.vn;
  Page out(out_w, out_h);
  auto t = [&](int i) { return i * f.vm / f.vn; };
  std::vector<uint8_t> merged(size_t(out_w), 0), last;
  int stored = 0;
  for (int i = 0; i < p.h && stored < out_h; ++i) {
    const bool starts = i == 0 || t(i) != t(i - 1);
    const auto row = scale_row(p, i, f, out_w);
    if (f.ve) {
      // Skipped lines gather here until the next starting line, which is merged in before it is
      // stored. Lines after the last start are therefore dropped.
      for (int x = 0; x < out_w; ++x) merged[x] |= row[x];
      if (starts) {
        last = merged;
        std::fill(merged.begin(), merged.end(), 0);
      }
    } else if (starts) {
      last = row;
    }
    if (starts) {
      for (int x = 0; x < out_w; ++x) out.at(x, stored) = last[x];
      ++stored;
    }
    for (int k = t(i + 1) - t(i); k > 1 && stored < out_h; --k, ++stored)
      for (int x = 0; x < out_w; ++x) out.at(x, stored) = last[x];
  }
  return out;
}

class IplImageScaleRuns : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IPLSettingsOpen(&settings_), 0); }
  void TearDown() override { IPLSettingsClose(settings_); }

  // Rewrites all six settings on each call, so a test can scale repeatedly without values carrying
  // over. On failure, or when the result has no lines, out keeps its previous content.
  ZERR scale(const Page& page, const Factors& f, Page& out) {
    const std::pair<DWORD, DWORD> values[] = {
        {IPLS_nHorzScaleN, DWORD(f.hn)}, {IPLS_nHorzScaleM, DWORD(f.hm)}, {IPLS_nVertScaleN, DWORD(f.vn)},
        {IPLS_nVertScaleM, DWORD(f.vm)}, {IPLS_bHorzEmphasis, f.he},      {IPLS_bVertEmphasis, f.ve}};
    for (auto [id, v] : values) EXPECT_EQ(IPLSettingsSet(settings_, id, 0, v, sizeof v), 0);
    ipltest::Image source(image_of(page)), destination;
    const ZERR status = IPLImageScaleRuns(source, destination, settings_);
    if (status == 0 && ipltest::get(destination, IPLI_nHeight) > 0) out = page_of(destination);
    return status;
  }
  HIPLSETTINGS settings_ = 0;
};

TEST_F(IplImageScaleRuns, OneToOneKeepsThePage) {
  std::mt19937 rng(113);
  const Page page = random_page(rng, 77, 9, 0.5, 6);
  Page out;
  ASSERT_EQ(scale(page, {}, out), 0);
  EXPECT_EQ(out, page);
}

TEST_F(IplImageScaleRuns, HalfWidthWithAndWithoutEmphasis) {
  Page page(40, 1);
  // At 2:1 the single pixel [10, 11) shrinks to nothing and survives only with emphasis, as [5,
  // 6); the run [20, 24) becomes [10, 12) either way.
  page.fill(10, 0, 1, 1);
  page.fill(20, 0, 4, 1);
  Page out;
  ASSERT_EQ(scale(page, {2, 1, 1, 1, false, false}, out), 0);
  EXPECT_EQ(row_runs(out, 0), (Runs{{10, 12}}));
  ASSERT_EQ(scale(page, {2, 1, 1, 1, true, false}, out), 0);
  EXPECT_EQ(row_runs(out, 0), (Runs{{5, 6}, {10, 12}}));
}

TEST_F(IplImageScaleRuns, VerticalHalvingAndDoubling) {
  Page page(8, 6);
  for (int y = 0; y < 6; ++y) page.at(y, y) = 1;  // one pixel a line, column = line
  Page out;
  ASSERT_EQ(scale(page, {1, 1, 2, 1, false, false}, out), 0);
  EXPECT_EQ(out.h, 3);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(row_runs(out, y), (Runs{{2 * y, 2 * y + 1}})) << y;  // lines 0, 2, 4
  ASSERT_EQ(scale(page, {1, 1, 2, 1, false, true}, out), 0);
  EXPECT_EQ(row_runs(out, 0), (Runs{{0, 1}}));
  EXPECT_EQ(row_runs(out, 1), (Runs{{1, 3}}));  // lines 1 | 2
  EXPECT_EQ(row_runs(out, 2), (Runs{{3, 5}}));  // lines 3 | 4
  ASSERT_EQ(scale(page, {1, 1, 1, 2, false, false}, out), 0);
  EXPECT_EQ(out.h, 12);
  for (int y = 0; y < 12; ++y) EXPECT_EQ(row_runs(out, y), (Runs{{y / 2, y / 2 + 1}})) << y;
}

TEST_F(IplImageScaleRuns, RandomFactorsMatchThePixelRule) {
  std::mt19937 rng(3113);
  std::uniform_int_distribution<int> factor(1, 7);
  for (int round = 0; round < 60; ++round) {
    const Page page = random_page(rng, 30 + round, 5 + round % 13, 0.4, 1 + round % 5);
    // Braced initialisers are evaluated left to right, so the seed fixes which factor gets which
    // draw. The two remainders of round step through all four emphasis combinations.
    const Factors f{factor(rng), factor(rng), factor(rng), factor(rng), round % 2 == 1, round % 4 >= 2};
    const Page want = reference(page, f);
    Page out;
    const ZERR status = scale(page, f, out);
    if (want.w == 0) {
      EXPECT_EQ(status, -32378);
      continue;
    }
    ASSERT_EQ(status, 0) << round;
    // A 5-line page at 7:1 has no output lines; scale() then leaves out empty, so there is nothing
    // to compare.
    if (want.h == 0) continue;
    EXPECT_EQ(out, want) << "round " << round << " " << f.hn << "/" << f.hm << " " << f.vn << "/" << f.vm << "\n"
                         << diff(out, want);
  }
}

TEST_F(IplImageScaleRuns, HostileFactorsAndSizes) {
  Page page(10, 4), out;
  // Too few lines is a success with height 0 (4 / 5), while too few columns (10 / 20) is an error.
  EXPECT_EQ(scale(page, {1, 1, 5, 1, false, false}, out), 0);  // no lines at all
  EXPECT_EQ(scale(page, {20, 1, 1, 1, false, false}, out), -32378);
  Page wide(20000, 1);
  EXPECT_EQ(scale(wide, {1, 2, 1, 1, false, false}, out), -32378);  // 40000 columns
  EXPECT_EQ(IPLImageScaleRuns(0, 0, settings_), -16);
}

TEST(IplScaleCoords, Rules) {
  using imglib::scale::from_scaled;
  using imglib::scale::to_scaled;
  LONG out = -1;
  ASSERT_EQ(to_scaled(10, 1, 2, out, false), 0);
  EXPECT_EQ(out, 5);
  ASSERT_EQ(to_scaled(10, 3, 2, out, true), 0);
  EXPECT_EQ(out, 16);  // ((10 + 1) x 3 - 1) / 2
  ASSERT_EQ(from_scaled(5, 2, 3, out, true), 0);
  EXPECT_EQ(out, 8);  // (15 + 1) / 2
  // Each direction refuses a zero in the argument it divides by: the third for to_scaled, the
  // second for from_scaled.
  EXPECT_EQ(to_scaled(1, 1, 0, out, false), -32378);
  EXPECT_EQ(from_scaled(1, 0, 1, out, true), -32378);
}

}  // namespace
