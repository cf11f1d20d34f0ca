// Command 1 end to end on what the settings change in a straightened page:
// the fill brought in, the marker lines, a pitch of 0, a narrow text column,
// and two instances taking pages in turn.

#include <algorithm>
#include <bit>
#include <map>

#include "correct.h"
#include "module_fixture.h"

namespace {

using namespace skwtest;

// Text turned 3 degrees, in a straight black frame of 8 pixels or not.
Bitmap page_with(bool frame) {
  const Pixel turned = text(1700, 2200, 3);
  return draw(1700, 2200, [&](long x, long y) {
    const bool edge = x < 8 || y < 8 || x >= 1700 - 8 || y >= 2200 - 8;
    return (frame && edge) || turned(x, y);
  });
}

long black_pixels(const Bitmap& b) {
  long n = 0;
  for (const auto& line : b.lines) {
    for (uint32_t i = 0; i < (b.width + 7) / 8; ++i) n += std::popcount(line[i]);
  }
  return n;
}

// Black is brought in with 0x2, and with 0x4 only when the corners show a
// border; otherwise white.
TEST_F(DeskewModule, TheFillBroughtIn) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  for (bool frame : {false, true}) {
    SCOPED_TRACE(frame ? "framed" : "plain");
    const Bitmap page = page_with(frame);
    std::map<DWORD, Bitmap> after;
    for (DWORD fill : {0u, skw::kFillWhite, skw::kFillBlack, skw::kFillBorder}) {
      ASSERT_EQ(set(skw::kFill, fill), 0);
      Bitmap out(0, 0);
      ASSERT_EQ(run_on(page, &out), 0);
      ASSERT_EQ(value_of(skw::kCorrected), 1u) << fill;
      after.emplace(fill, out);
    }
    EXPECT_EQ(after.at(0).lines, after.at(skw::kFillWhite).lines) << "no fill bit is white";
    EXPECT_GT(black_pixels(after.at(skw::kFillBlack)), black_pixels(after.at(skw::kFillWhite)) + 1700 * 10)
        << "black margins brought in";
    const DWORD same_as = frame ? skw::kFillBlack : skw::kFillWhite;
    EXPECT_EQ(after.at(skw::kFillBorder).lines, after.at(same_as).lines) << "the corner test decides";
  }
}

// With 0x8 the lines at which the horizontal shift grows read {100, W};
// with 0x10 as well, each such line lies within n / 4 of where it was due.
TEST_F(DeskewModule, MarkerLines) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  ASSERT_EQ(set(skw::kFill, skw::kFillWhite), 0);
  const Bitmap page = page_with(false);
  for (DWORD options : {skw::kMarkers | skw::kRunShear, skw::kMarkers | skw::kQuietLines}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(set(skw::kOptions, options), 0);
    Bitmap after(0, 0);
    ASSERT_EQ(run_on(page, &after), 0);
    ASSERT_EQ(value_of(skw::kCorrected), 1u);
    skw::Shear s;
    ASSERT_EQ(skw::plan(LONG(value_of(skw::kAngle)), page.width, page.height, s), 0);
    ASSERT_GT(s.n / 2, 3u) << "quiet lines are chosen";
    // The change lines due, from the pattern of the pitch's tenths.
    std::vector<long> due;
    uint64_t at = s.n + (skw::pattern_bit(s.pattern, 0) ? 1 : 0);
    for (uint32_t t = 1; at < page.height; ++t) {
      due.push_back(long(at));
      at += s.n + (skw::pattern_bit(s.pattern, t) ? 1 : 0);
    }
    std::vector<long> found;
    for (uint32_t y = 0; y < page.height; ++y) {
      bool marker = true;
      for (long x = 0; x < long(page.width) && marker; ++x) marker = after.at(x, y) == (x >= 100);
      if (marker) found.push_back(y);
    }
    ASSERT_EQ(found.size(), due.size());
    const long reach = (options & skw::kQuietLines) != 0 ? long(s.n / 4) : 0;
    for (size_t i = 0; i < due.size(); ++i) EXPECT_LE(std::abs(found[i] - due[i]), reach) << due[i];
    // Lines h - 1 at the vertical shear's steps h = Hs, Hs + n ... were made
    // wholly black, then moved sideways with the rest: one black run, white
    // brought in at one end only.
    size_t steps = 0;
    for (long h = s.hs; h < long(page.height); h += long(s.n)) {
      const long y = h - 1;
      if (h <= 0 || std::find(found.begin(), found.end(), y) != found.end()) continue;
      ++steps;
      long runs = 0, black = 0;
      for (long x = 0; x < long(page.width); ++x) {
        black += after.at(x, y);
        runs += after.at(x, y) && (x == 0 || !after.at(x - 1, y));
      }
      EXPECT_EQ(runs, 1) << "line " << y;
      EXPECT_GE(black, long(page.width) - s.v - 1) << "line " << y;
      EXPECT_TRUE(after.at(0, y) || after.at(long(page.width) - 1, y)) << "line " << y;
    }
    EXPECT_GT(steps, 10u);
  }
}

// A straight page with the minimum angle 0 is corrected by a pitch of 0,
// which moves no pixel on a page of this size.
TEST_F(DeskewModule, PitchZeroMovesNothing) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  ASSERT_EQ(set(skw::kMinAngle, 0), 0);
  const Bitmap page = draw(1700, 2200, text(1700, 2200, 0));
  Bitmap after(0, 0);
  ASSERT_EQ(run_on(page, &after), 0);
  ASSERT_EQ(value_of(skw::kAngle), 0u);
  EXPECT_EQ(value_of(skw::kCorrected), 1u);
  EXPECT_EQ(after.lines, page.lines);
}

// A tall page whose text fills one narrow column (two sample lanes of the
// eight) is measured again over lanes closer together across it: found in
// the columns, not by the row pass, and finer than the two lanes alone
// give it (multiples of their spacing, 5 % off the true pitch here).
TEST_F(DeskewModule, ANarrowColumnIsMeasuredByCloserLanes) {
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  for (double degrees : {1.0, 2.0, -4.0}) {
    SCOPED_TRACE(degrees);
    const Pixel turned = text(2000, 3000, degrees, 40, 100);
    const Bitmap page = draw(2000, 3000, [&](long x, long y) { return x >= 300 && x < 800 && turned(x, y); });
    ASSERT_EQ(run_on(page), 0);
    ASSERT_EQ(value_of(skw::kDetected), 1u);
    EXPECT_EQ(value_of(skw::kLandscape), 0u);
    const double truth = -10 / std::tan(degrees * std::numbers::pi / 180);
    EXPECT_NEAR(LONG(value_of(skw::kAngle)), truth, std::abs(truth) * 0.035);
  }
}

// Two instances taking pages in turn give what one instance gives.
TEST_F(DeskewModule, TwoInstancesInTurn) {
  const Bitmap pages[] = {draw(1700, 2200, text(1700, 2200, 3)), draw(1700, 2200, text(1700, 2200, -6)),
                          page_with(true)};
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  std::vector<DWORD> alone;
  std::vector<Bitmap> alone_after;
  for (const Bitmap& p : pages) {
    Bitmap after(0, 0);
    ASSERT_EQ(run_on(p, &after), 0);
    alone.push_back(value_of(skw::kAngle));
    alone_after.push_back(after);
  }
  ZPMHandle first = module_, second = 0;
  ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/deskewmod.zpm").c_str(), nullptr, &second), 0);
  ASSERT_EQ(ZPM_CallProcessProc(second, ZPM_MSG_SET, skw::kDetect, 0, 1, 4), 0);
  ASSERT_EQ(ZPM_CallProcessProc(second, ZPM_MSG_SET, skw::kCorrect, 0, 1, 4), 0);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(pages); ++i) {
      module_ = (i + round) % 2 == 0 ? first : second;
      Bitmap after(0, 0);
      ASSERT_EQ(run_on(pages[i], &after), 0);
      EXPECT_EQ(value_of(skw::kAngle), alone[i]) << i;
      EXPECT_EQ(after.lines, alone_after[i].lines) << i;
    }
  }
  module_ = first;
  EXPECT_EQ(ZPM_ProcessDestroy(second), 0);
}

}  // namespace
