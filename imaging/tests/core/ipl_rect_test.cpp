// Image rectangles: set, scale and clip.

#include <gtest/gtest.h>

#include "ipl/image.h"

namespace {

// IPLRectClip returns this when the rectangle starts before the clip's left or top edge, and when
// cutting leaves it without area.
constexpr ZERR kOutputRect = -32391;

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The arguments run top, left, right, bottom, so 1, 2, 3, 4 gives left 2 and top 1, while RECT
// itself lists left first.
TEST(IplRect, SetTakesTopLeftRightBottom) {
  RECT r{};
  EXPECT_EQ(IPLRectSet(&r, 1, 2, 3, 4), 0);
  EXPECT_TRUE(same(r, RECT{2, 1, 3, 4}));
  EXPECT_EQ(IPLRectSet(nullptr, 1, 2, 3, 4), ZERR_BAD_POINTER);
}

TEST(IplRect, Scale) {
  struct Case {
    RECT in;
    // Multiplier and divisor across, then multiplier and divisor down. {1, 2, 3, 1} takes left 10
    // to 10 * 1 / 2 = 5 and top 20 to 20 * 3 / 1 = 60.
    ZCLScaleFactors factors;
    ZERR status;
    RECT out;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {1, 2, 3, 1}, 0, {5, 60, 15, 120}},
      {{-7, -7, 7, 7}, {1, 2, 1, 2}, 0, {-3, -3, 3, 3}},  // toward zero
      {{100, 100, 101, 101}, {2, 3, 255, 254}, 0, {66, 100, 67, 101}},
      {{1, 1, 2, 2}, {1, 0, 1, 1}, ZERR_DIV_ZERO, {1, 1, 2, 2}},
      {{1, 1, 2, 2}, {1, 1, 1, 0}, ZERR_DIV_ZERO, {1, 1, 2, 2}},
      {{0, 0, 0x7FFFFFFF, 1}, {255, 1, 1, 1}, ZERR_MUL_OVERFLOW, {0, 0, 0x7FFFFFFF, 1}},
  };
  for (const Case& c : cases) {
    // A failing scale must leave the rectangle alone, so those cases list their input again as the
    // output.
    RECT r = c.in;
    EXPECT_EQ(IPLRectScale(&r, c.factors), c.status);
    EXPECT_TRUE(same(r, c.out)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
  EXPECT_EQ(IPLRectScale(nullptr, {1, 1, 1, 1}), ZERR_BAD_POINTER);
}

TEST(IplRect, Clip) {
  struct Case {
    // A left or top edge outside the clip is refused, not moved inwards. Right and bottom are cut:
    // 50 against a clip edge of 30 becomes 30, which equals left and leaves no width.
    RECT rect, clip;
    ZERR status;
    RECT out;
  };
  const Case cases[] = {
      {{10, 10, 50, 50}, {0, 0, 40, 60}, 0, {10, 10, 40, 50}},
      {{5, 5, 8, 8}, {10, 0, 40, 40}, kOutputRect, {5, 5, 8, 8}},    // left before the clip's
      {{5, 5, 8, 8}, {0, 10, 40, 40}, kOutputRect, {5, 5, 8, 8}},    // top before the clip's
      {{30, 30, 50, 50}, {0, 0, 30, 60}, kOutputRect, {30, 30, 30, 50}},  // cut to nothing; the cut stays
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 0, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    RECT r = c.rect;
    EXPECT_EQ(IPLRectClip(&r, &c.clip), c.status);
    EXPECT_TRUE(same(r, c.out)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
  RECT r{};
  EXPECT_EQ(IPLRectClip(&r, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLRectClip(nullptr, &r), ZERR_BAD_POINTER);
}

}  // namespace
