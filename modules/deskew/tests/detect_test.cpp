// Measuring pages turned by known angles, and pages that cannot be measured.

#include <random>

#include "skew_pages.h"

namespace {

using namespace skwtest;

struct Turn {
  double degrees;
  uint32_t width, height;
};

// Text pages at 200 and 300 dpi (letter) turned both ways: the measured
// angle lies within 0.15 degrees of the turn plus a tenth of it; P is
// positive for lines that fall to the right (a clockwise turn).
TEST(DeskewDetect, TurnedTextPagesGiveTheirAngle) {
  const Turn turns[] = {{0.5, 1700, 2200}, {-0.5, 1700, 2200}, {1, 1700, 2200}, {-1, 1700, 2200},
                        {3, 1700, 2200},   {-3, 1700, 2200},   {6, 1700, 2200}, {-6, 1700, 2200},
                        {10, 1700, 2200},  {-10, 1700, 2200},  {2, 2550, 3300}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.degrees);
    Bitmap page = draw(t.width, t.height, text(t.width, t.height, t.degrees));
    const skw::Skew s = measure(page);
    ASSERT_TRUE(s.detected);
    EXPECT_FALSE(s.landscape);
    EXPECT_NEAR(degrees_of(s.pitch), -t.degrees, 0.15 + std::abs(t.degrees) / 10) << "P " << s.pitch;
  }
}

TEST(DeskewDetect, AStraightPageHasNoAngle) {
  Bitmap page = draw(1700, 2200, text(1700, 2200, 0));
  const skw::Skew s = measure(page);
  EXPECT_TRUE(s.detected);
  EXPECT_LT(skw::angle_tenths(s.pitch), 1u) << "P " << s.pitch;
}

TEST(DeskewDetect, NarrowPagesAreNeverMeasured) {
  for (uint32_t w : {1u, 100u, 383u}) {
    Bitmap page = draw(w, 700, text(w, 700, 3, 40, 2));
    EXPECT_FALSE(measure(page).measured) << w;
  }
  Bitmap wide = draw(384, 700, text(384, 700, 3, 40, 2));
  EXPECT_TRUE(measure(wide).measured);
}

TEST(DeskewDetect, VerticalTextGoesToTheRowPass) {
  // The text turned a quarter turn and then 2 degrees.
  const Pixel upright = text(2200, 1700, 2);
  Bitmap page = draw(1700, 2200, [&](long x, long y) { return upright(y, 1700 - 1 - x); });
  const skw::Skew s = measure(page);
  EXPECT_TRUE(s.landscape);
  ASSERT_TRUE(s.detected);
  EXPECT_NEAR(std::abs(degrees_of(s.pitch)), 2.0, 0.4) << "P " << s.pitch;
}

TEST(DeskewDetect, HostilePagesGiveResultsOnly) {
  std::mt19937 random(7);
  const Pixel pages[] = {
      [](long, long) { return true; },
      [](long, long) { return false; },
      [&](long, long) { return (random() & 1) != 0; },
  };
  for (const Pixel& p : pages) {
    for (auto [w, h] : {std::pair{4000u, 1u}, {400u, 3000u}, {1000u, 1000u}}) {
      Bitmap page = draw(w, h, p);
      measure(page);
    }
  }
}

}  // namespace
