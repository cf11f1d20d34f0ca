// Rectangles, scaling, rotation, rounding and ratios of the common library.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "zcl310.h"

namespace {

constexpr ZERR kDivZero = -31484;
// Unlike the other statuses here, this one comes with a stored result, cut to 16 bits. With the
// others, the tested arguments stay as they were.
constexpr ZERR kOverflow = -31487;
constexpr ZERR kBadRotation = -31476;
constexpr ZERR kNullPointer = -31477;

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected) {
  // Returning an AssertionResult lets a failing EXPECT_TRUE print both rectangles; with same()
  // alone it would just say false.
  if (same(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                       << actual.bottom << ") != (" << expected.left << ", " << expected.top << ", "
                                       << expected.right << ", " << expected.bottom << ")";
}

::testing::AssertionResult PointIs(const POINT& actual, const POINT& expected) {
  if (actual.x == expected.x && actual.y == expected.y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") != (" << expected.x << ", "
                                       << expected.y << ")";
}

ZCLScaleFactors factors(int xn, int xd, int yn, int yd) {
  return {static_cast<BYTE>(xn), static_cast<BYTE>(xd), static_cast<BYTE>(yn), static_cast<BYTE>(yd)};
}

// to_string prints the byte terms as numbers; streamed directly, a BYTE would come out as a
// character.
std::string describe(const ZCLScaleFactors& f) {
  return std::to_string(f.xNum) + "/" + std::to_string(f.xDen) + ", " + std::to_string(f.yNum) + "/" +
         std::to_string(f.yDen);
}

::testing::AssertionResult FactorsAre(const ZCLScaleFactors& a, const ZCLScaleFactors& e) {
  if (a.xNum == e.xNum && a.xDen == e.xDen && a.yNum == e.yNum && a.yDen == e.yDen)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(a) << " != " << describe(e);
}

// ---------------------------------------------------------------------------
// Rectangles

TEST(ZclRect, SetCopyOffsetAndEmptiness) {
  RECT r{};
  EXPECT_EQ(ZCL32SetRect(&r, 1, 2, 3, 4), 0);
  EXPECT_TRUE(RectIs(r, {1, 2, 3, 4}));
  RECT copy{};
  EXPECT_EQ(ZCL32CopyRect(&copy, &r), 0);
  EXPECT_TRUE(RectIs(copy, {1, 2, 3, 4}));
  EXPECT_EQ(ZCL32OffsetRect(&copy, 10, -20), 0);
  EXPECT_TRUE(RectIs(copy, {11, -18, 13, -16}));
  // Offsets wrap as 32-bit arithmetic does.
  RECT edge{INT_MAX, 0, INT_MAX, 0};
  EXPECT_EQ(ZCL32OffsetRect(&edge, 1, 0), 0);
  EXPECT_TRUE(RectIs(edge, {INT_MIN, 0, INT_MIN, 0}));

  EXPECT_EQ(ZCLSetRect(&r, -5, -6, 7, 8), 0);
  EXPECT_TRUE(RectIs(r, {-5, -6, 7, 8}));
  EXPECT_EQ(ZCLCopyRect(&copy, &r), 0);
  EXPECT_EQ(ZCLOffsetRect(&copy, 5, 6), 0);
  EXPECT_TRUE(RectIs(copy, {0, 0, 12, 14}));

  EXPECT_EQ(ZCL32SetRect(nullptr, 0, 0, 1, 1), kNullPointer);
  EXPECT_EQ(ZCL32CopyRect(&r, nullptr), kNullPointer);
  EXPECT_EQ(ZCL32OffsetRect(nullptr, 1, 1), kNullPointer);
}

TEST(ZclRect, IsRectEmpty) {
  // A rectangle is empty when right <= left or bottom <= top, so the inverted (5, 5, 4, 6), with
  // width -1, counts as empty although its height is 1.
  struct Case {
    RECT r;
    LONG empty;
  } cases[] = {
      {{0, 0, 1, 1}, 0}, {{0, 0, 0, 1}, 1}, {{0, 0, 1, 0}, 1}, {{5, 5, 4, 6}, 1}, {{-10, -10, -9, -9}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
    EXPECT_EQ(ZCL32IsRectEmpty(&c.r), c.empty);
    EXPECT_EQ(ZCLIsRectEmpty(&c.r) != 0, c.empty != 0);
  }
  EXPECT_EQ(ZCL32IsRectEmpty(nullptr), 1);
  EXPECT_NE(ZCLIsRectEmpty(nullptr), 0);
}

TEST(ZclRect, IntersectRect) {
  // The result takes the larger left and top and the smaller right and bottom. For (0, 0, 10, 10)
  // and (10, 0, 20, 10) that gives left 10 and right 10, a width of 0, so rectangles that merely
  // touch do not overlap.
  struct Case {
    RECT a, b;
    RECT computed;  // what the 32-bit variant stores
    bool overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},  // touching edges
      {{0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 10, 10}, false},
      {{-10, -10, -1, -1}, {-5, -20, 5, -2}, {-5, -10, -1, -2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a.left " << c.a.left << " b.left " << c.b.left);
    RECT r32{99, 99, 99, 99};
    EXPECT_EQ(ZCL32IntersectRect(&r32, &c.a, &c.b), c.overlap ? 1 : 0);
    EXPECT_TRUE(RectIs(r32, c.computed)) << "stored as computed, even when empty";
    RECT win{99, 99, 99, 99};
    EXPECT_EQ(ZCLIntersectRect(&win, &c.a, &c.b) != 0, c.overlap);
    // Without an overlap the platform's version clears the target, where the 32-bit one keeps the
    // computed values.
    EXPECT_TRUE(RectIs(win, c.overlap ? c.computed : RECT{0, 0, 0, 0}));
  }
  // An empty input never overlaps in the platform's version.
  const RECT empty{3, 3, 3, 8};
  const RECT big{0, 0, 10, 10};
  RECT win{1, 1, 1, 1};
  EXPECT_EQ(ZCLIntersectRect(&win, &empty, &big), FALSE);
  EXPECT_TRUE(RectIs(win, {0, 0, 0, 0}));
  EXPECT_EQ(ZCL32IntersectRect(nullptr, &big, &big), 0);
}

TEST(ZclRect, BlowupRectGrowsToTheGrid) {
  // Left and top go down to the grid, right and bottom up. With 8 x 4, left 3 becomes 0, top 5
  // becomes 4, right 13 becomes 16 and bottom 17 becomes 20. Grid steps of 0 change nothing.
  struct Case {
    RECT in;
    LONG xg, yg;
    RECT out;
  } cases[] = {
      {{3, 5, 13, 17}, 8, 4, {0, 4, 16, 20}},
      {{0, 0, 16, 20}, 8, 4, {0, 0, 16, 20}},   // already on the grid
      {{3, 5, 13, 17}, 0, 0, {3, 5, 13, 17}},   // no grid
      {{-3, -5, -1, -1}, 4, 4, {0, -4, 0, 0}},  // truncation toward zero moves negative corners up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grid " << c.xg << "x" << c.yg);
    RECT r = c.in;
    EXPECT_EQ(ZCL32BlowupRect(&r, c.xg, c.yg), &r);
    EXPECT_TRUE(RectIs(r, c.out));
    RECT r16 = c.in;
    EXPECT_EQ(ZCLBlowupRect(&r16, c.xg, c.yg), &r16);
    EXPECT_TRUE(RectIs(r16, c.out));
  }
  // The 16-bit variant stores the cut values and has no status to report.
  RECT wide{0, 0, 32767, 10};
  EXPECT_EQ(ZCLBlowupRect(&wide, 2, 1), &wide);
  EXPECT_TRUE(RectIs(wide, {0, 0, -32768, 10}));
  EXPECT_EQ(ZCL32BlowupRect(nullptr, 2, 2), nullptr);
  EXPECT_EQ(ZCLBlowupRect(nullptr, 2, 2), nullptr);
}

// ---------------------------------------------------------------------------
// Scaling

TEST(ZclScale, RectsRoundTheExtentSeparately) {
  // Left and top become (v * num + den - 1) / den, and so does the extent, which is then added.
  // First row: left (1 + 1) / 2 = 1, width 3 gives (3 + 1) / 2 = 2, right 1 + 2 = 3. Scaling right
  // on its own would give (4 + 1) / 2 = 2.
  struct Case {
    RECT in;
    ZCLScaleFactors f;
    RECT scaled;
  } cases[] = {
      {{1, 1, 4, 4}, factors(1, 2, 1, 2), {1, 1, 3, 3}},
      {{0, 0, 100, 50}, factors(3, 1, 1, 1), {0, 0, 300, 50}},
      {{10, 20, 17, 29}, factors(2, 3, 3, 4), {7, 15, 12, 22}},
      {{-3, -5, 3, 5}, factors(1, 2, 1, 2), {-1, -2, 2, 3}},  // (-3 + 1) / 2 = -1: truncation toward zero
      {{5, 5, 1, 1}, factors(1, 2, 1, 2), {3, 3, 2, 2}},      // inverted extent, not reordered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "left " << c.in.left << " factor " << int(c.f.xNum) << "/"
                                      << int(c.f.xDen));
    RECT r = c.in;
    EXPECT_EQ(ZCL32ScaleRect(&r, c.f), 0);
    EXPECT_TRUE(RectIs(r, c.scaled));
    RECT r16 = c.in;
    EXPECT_EQ(ZCLScaleRect(&r16, c.f), 0);
    EXPECT_TRUE(RectIs(r16, c.scaled));
  }
}

TEST(ZclScale, UnscaleRectsAndPoints) {
  // Unscaling swaps the terms and truncates: v * den / num. For left 7 and width 5 by 2/1 that is
  // 7 / 2 = 3 and 5 / 2 = 2, so right is 5. It is no exact inverse of scaling: 3 scaled by 1/2 is
  // 2, and 2 unscaled is 4.
  struct Case {
    RECT in;
    ZCLScaleFactors f;
    RECT unscaled;
  } cases[] = {
      {{1, 1, 3, 3}, factors(1, 2, 1, 2), {2, 2, 6, 6}},
      {{7, 7, 12, 12}, factors(2, 1, 3, 1), {3, 2, 5, 3}},
      {{-7, -7, 0, 0}, factors(2, 1, 2, 1), {-3, -3, 0, 0}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(ZCL32UnscaleRect(&r, c.f), 0);
    EXPECT_TRUE(RectIs(r, c.unscaled));
    POINT p{c.in.left, c.in.top};
    EXPECT_EQ(ZCL32UnscalePoint(&p, c.f), 0);
    EXPECT_TRUE(PointIs(p, {c.unscaled.left, c.unscaled.top}));
  }
}

TEST(ZclScale, Points) {
  // The same rounding as for rectangles. 10 by 1/3 is (10 + 2) / 3 = 4 and by 2/3 it is (20 + 2) /
  // 3 = 7; -10 by 1/3 is (-10 + 2) / 3 = -2, as division truncates toward zero.
  struct Case {
    POINT in;
    ZCLScaleFactors f;
    POINT scaled;
  } cases[] = {
      {{3, 3}, factors(1, 2, 1, 2), {2, 2}},
      {{10, 10}, factors(1, 3, 2, 3), {4, 7}},
      {{-10, -10}, factors(1, 3, 2, 3), {-2, -6}},
      {{0, 0}, factors(255, 1, 1, 255), {0, 0}},
  };
  for (const Case& c : cases) {
    POINT p = c.in;
    EXPECT_EQ(ZCL32ScalePoint(&p, c.f), 0);
    EXPECT_TRUE(PointIs(p, c.scaled));
  }
}

TEST(ZclScale, ZeroDivisorChangesNothing) {
  // Scaling divides by the denominators and unscaling by the numerators, so each zero here fails
  // one direction alone; in the other it just multiplies by 0.
  struct Case {
    ZCLScaleFactors f;
    bool scale_fails;    // a zero denominator
    bool unscale_fails;  // a zero numerator
  } cases[] = {
      {factors(1, 0, 1, 1), true, false},
      {factors(1, 1, 1, 0), true, false},
      {factors(0, 1, 1, 1), false, true},
      {factors(1, 1, 0, 1), false, true},
  };
  const RECT start{1, 2, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.f));
    const ZERR scale = c.scale_fails ? kDivZero : 0;
    const ZERR unscale = c.unscale_fails ? kDivZero : 0;
    RECT r = start;
    EXPECT_EQ(ZCL32ScaleRect(&r, c.f), scale);
    if (c.scale_fails) {
      EXPECT_TRUE(RectIs(r, start));
    }
    r = start;
    EXPECT_EQ(ZCL32UnscaleRect(&r, c.f), unscale);
    if (c.unscale_fails) {
      EXPECT_TRUE(RectIs(r, start));
    }
    POINT p{1, 2};
    EXPECT_EQ(ZCL32ScalePoint(&p, c.f), scale);
    if (c.scale_fails) {
      EXPECT_TRUE(PointIs(p, {1, 2}));
    }
    p = {1, 2};
    EXPECT_EQ(ZCL32UnscalePoint(&p, c.f), unscale);
    if (c.unscale_fails) {
      EXPECT_TRUE(PointIs(p, {1, 2}));
    }
    // The 16-bit variants fail the same way, before cutting anything.
    if (c.scale_fails) {
      // 100000 does not fit 16 bits, so a cut made before the divisor check would show as -31072.
      RECT wide{100000, 0, 100001, 1};
      EXPECT_EQ(ZCLScaleRect(&wide, c.f), kDivZero);
      EXPECT_TRUE(RectIs(wide, {100000, 0, 100001, 1}));
    }
    if (c.unscale_fails) {
      POINT far{100000, 0};
      EXPECT_EQ(ZCLUnscalePoint(&far, c.f), kDivZero);
      EXPECT_TRUE(PointIs(far, {100000, 0}));
    }
  }
  EXPECT_EQ(ZCL32ScaleRect(nullptr, factors(1, 1, 1, 1)), kNullPointer);
  EXPECT_EQ(ZCLScalePoint(nullptr, factors(1, 1, 1, 1)), kNullPointer);
}

TEST(ZclScale, ProductsWrapAt32Bits) {
  // INT_MAX * 2 wraps to -2; the arithmetic stays defined.
  POINT p{INT_MAX, INT_MIN};
  EXPECT_EQ(ZCL32ScalePoint(&p, factors(2, 1, 3, 1)), 0);
  EXPECT_TRUE(PointIs(p, {-2, INT_MIN}));
  RECT r{INT_MIN, 0, INT_MAX, 0};  // extent wraps to -1
  // Left stays INT_MIN, and adding the wrapped extent of -1 wraps again to INT_MAX, so the
  // rectangle comes out unchanged.
  EXPECT_EQ(ZCL32UnscaleRect(&r, factors(1, 1, 1, 1)), 0);
  EXPECT_TRUE(RectIs(r, {INT_MIN, 0, INT_MAX, 0}));
}

TEST(ZclScale, ScaleAndUnscaleWord) {
  // Uses the low 16 bits of value and the low bytes of divisor and multiplier, truncates, and
  // takes the smaller of quotient and limit. First row: 100 * 2 / 3 = 66, with no rounding up as
  // there is for points; unscaled it is 100 * 3 / 2 = 150.
  struct Case {
    UINT value, divisor, multiplier, limit;
    UINT scaled32, unscaled32, scaled16;
  } cases[] = {
      {100, 3, 2, 1000, 66, 150, 66},
      {100, 3, 2, 50, 50, 50, 50},                  // at most the limit
      {100, 0, 2, 77, 77, 0, 77},                   // divisor byte 0: the limit; unscale still multiplies by 0
      {100, 3, 0, 77, 0, 77, 0},                    // multiplier byte 0: unscale gives the limit
      {0x12345, 0x102, 0x203, 0xFFFFFFFF, 13543, 6019, 13543},  // 0x2345 * 3 / 2: low 16 bits, low bytes
      {60000, 1, 255, 0x10000, 0x10000, 235, 0},    // the 16-bit variant cuts the limit to 0
      {60000, 1, 255, 0x1FFFF, 0x1FFFF, 235, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " " << c.divisor << " " << c.multiplier << " " << c.limit);
    EXPECT_EQ(ZCL32ScaleWord(c.value, c.divisor, c.multiplier, c.limit), c.scaled32);
    EXPECT_EQ(ZCL32UnscaleWord(c.value, c.divisor, c.multiplier, c.limit), c.unscaled32);
    EXPECT_EQ(ZCLScaleWord(c.value, c.divisor, c.multiplier, c.limit), c.scaled16);
  }
  EXPECT_EQ(ZCLUnscaleWord(60000, 255, 1, 0x12345), 0x2345u);
}

// ---------------------------------------------------------------------------
// The 16-bit range

TEST(ZclRange16, CutValuesAreStoredAndReported) {
  // What counts is the result, not the input: 40000 halved gives 20000 with status 0, while 40000
  // by 1/1 is stored as 40000 - 65536 = -25536 with kOverflow. A rejected angle touches nothing,
  // so there 40000 stays as it is.
  struct Case {
    const char* what;
    POINT in;
    ZERR (*op)(POINT*);
    POINT stored;
    ZERR status;
  } cases[] = {
      {"fits", {100, -100}, [](POINT* p) { return ZCLScalePoint(p, factors(1, 1, 1, 1)); }, {100, -100}, 0},
      {"x 40000 by 1/1", {40000, 0}, [](POINT* p) { return ZCLScalePoint(p, factors(1, 1, 1, 1)); },
       {-25536, 0}, kOverflow},
      {"doubling 20000", {20000, 5}, [](POINT* p) { return ZCLScalePoint(p, factors(2, 1, 2, 1)); },
       {-25536, 10}, kOverflow},
      {"halving back into range", {40000, 65536}, [](POINT* p) { return ZCLScalePoint(p, factors(1, 2, 1, 4)); },
       {20000, 16384}, 0},
      {"unscale out of range", {-20000, 1}, [](POINT* p) { return ZCLUnscalePoint(p, factors(1, 2, 1, 1)); },
       {25536, 1}, kOverflow},
      {"negating -32768", {0, -32768}, [](POINT* p) { return ZCLRotatePoint(p, 90); }, {-32768, 0}, kOverflow},
      {"unrotating -32768", {-32768, 7}, [](POINT* p) { return ZCLUnrotatePoint(p, 90); }, {7, -32768},
       kOverflow},
      {"bad angle keeps the value", {40000, 0}, [](POINT* p) { return ZCLRotatePoint(p, 45); }, {40000, 0},
       kBadRotation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    POINT p = c.in;
    EXPECT_EQ(c.op(&p), c.status);
    EXPECT_TRUE(PointIs(p, c.stored));
  }
}

TEST(ZclRange16, RectVariants) {
  RECT r{0, 0, 20000, 100};
  EXPECT_EQ(ZCLScaleRect(&r, factors(2, 1, 1, 1)), kOverflow);
  EXPECT_TRUE(RectIs(r, {0, 0, -25536, 100}));
  r = {0, 0, 40000, 100};
  EXPECT_EQ(ZCLUnscaleRect(&r, factors(2, 1, 1, 1)), 0);
  EXPECT_TRUE(RectIs(r, {0, 0, 20000, 100}));
  r = {0, 0, 10, 32768};
  // The corner (10, 32768) turns to (-32768, 10), and sorting makes -32768 the left edge. The
  // 16-bit call below stores the same, since -32768 is still in range.
  EXPECT_EQ(ZCL32RotateRect(&r, 90), 0);
  EXPECT_TRUE(RectIs(r, {-32768, 0, 0, 10}));
  r = {0, 0, 10, 32768};
  EXPECT_EQ(ZCLRotateRect(&r, 90), 0) << "-32768 fits";
  EXPECT_TRUE(RectIs(r, {-32768, 0, 0, 10}));
  r = {-32768, 0, 0, 10};
  EXPECT_EQ(ZCLUnrotateRect(&r, 180), kOverflow);
  EXPECT_TRUE(RectIs(r, {0, -10, -32768, 0})) << "ordered first, then cut";
  EXPECT_EQ(ZCLRotateRect(nullptr, 90), kNullPointer);
}

// ---------------------------------------------------------------------------
// Rotation

TEST(ZclRotate, PointsForEveryAngle) {
  // A turn by 90 maps (x, y) to (-y, x). Multiples of 90 are accepted and reduced by whole turns:
  // 450 - 360 = 90 and -630 + 720 = 90, both giving (-5, 3). Other angles fail and leave the point
  // alone, INT_MAX and INT_MIN among them, as neither is a multiple of 90.
  struct Case {
    LONG angle;
    POINT rotated;  // of (3, 5)
    ZERR status;
  } cases[] = {
      {0, {3, 5}, 0},
      {90, {-5, 3}, 0},
      {180, {-3, -5}, 0},
      {270, {5, -3}, 0},
      {360, {3, 5}, 0},
      {450, {-5, 3}, 0},
      {-90, {5, -3}, 0},
      {-180, {-3, -5}, 0},
      {-270, {-5, 3}, 0},
      {-360, {3, 5}, 0},
      {-630, {-5, 3}, 0},
      {2147483520, {3, 5}, 0},   // 360 * 5965232
      {-2147483520, {3, 5}, 0},
      {45, {3, 5}, kBadRotation},
      {-45, {3, 5}, kBadRotation},
      {1, {3, 5}, kBadRotation},
      {359, {3, 5}, kBadRotation},
      {361, {3, 5}, kBadRotation},
      {INT_MAX, {3, 5}, kBadRotation},
      {INT_MIN, {3, 5}, kBadRotation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle);
    POINT p{3, 5};
    EXPECT_EQ(ZCL32RotatePoint(&p, c.angle), c.status);
    EXPECT_TRUE(PointIs(p, c.rotated));
    POINT p16{3, 5};
    EXPECT_EQ(ZCLRotatePoint(&p16, c.angle), c.status);
    EXPECT_TRUE(PointIs(p16, c.rotated));
    // Unrotating undoes the rotation.
    EXPECT_EQ(ZCL32UnrotatePoint(&p, c.angle), c.status);
    EXPECT_TRUE(PointIs(p, {3, 5}));
  }
}

TEST(ZclRotate, UnrotateIsTheInverseTurn) {
  // Unrotating by 90 maps (x, y) to (y, -x), the same as rotating by 270; compare the rows for 90
  // and 270 with the table above.
  struct Case {
    LONG angle;
    POINT unrotated;  // of (3, 5)
  } cases[] = {{0, {3, 5}}, {90, {5, -3}}, {180, {-3, -5}}, {270, {-5, 3}}, {-90, {-5, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle);
    POINT p{3, 5};
    EXPECT_EQ(ZCLUnrotatePoint(&p, c.angle), 0);
    EXPECT_TRUE(PointIs(p, c.unrotated));
  }
}

TEST(ZclRotate, RectsAreReordered) {
  // Two opposite corners are turned and then sorted. By 90, (10, 20) becomes (-20, 10) while (0,
  // 0) stays, giving left -20, top 0, right 0 and bottom 10. 810 is two full turns plus 90.
  struct Case {
    LONG angle;
    RECT rotated;    // of (0, 0, 10, 20)
    RECT unrotated;  // of (0, 0, 10, 20)
    ZERR status;
  } cases[] = {
      {0, {0, 0, 10, 20}, {0, 0, 10, 20}, 0},
      {90, {-20, 0, 0, 10}, {0, -10, 20, 0}, 0},
      {180, {-10, -20, 0, 0}, {-10, -20, 0, 0}, 0},
      {270, {0, -10, 20, 0}, {-20, 0, 0, 10}, 0},
      {-90, {0, -10, 20, 0}, {-20, 0, 0, 10}, 0},
      {810, {-20, 0, 0, 10}, {0, -10, 20, 0}, 0},
      {100, {0, 0, 10, 20}, {0, 0, 10, 20}, kBadRotation},
      {-1, {0, 0, 10, 20}, {0, 0, 10, 20}, kBadRotation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle);
    RECT r{0, 0, 10, 20};
    EXPECT_EQ(ZCL32RotateRect(&r, c.angle), c.status);
    EXPECT_TRUE(RectIs(r, c.rotated));
    RECT u{0, 0, 10, 20};
    EXPECT_EQ(ZCL32UnrotateRect(&u, c.angle), c.status);
    EXPECT_TRUE(RectIs(u, c.unrotated));
    RECT r16{0, 0, 10, 20};
    EXPECT_EQ(ZCLRotateRect(&r16, c.angle), c.status);
    EXPECT_TRUE(RectIs(r16, c.rotated));
  }
  // Negating INT_MIN wraps instead of trapping.
  POINT p{INT_MIN, 1};
  EXPECT_EQ(ZCL32RotatePoint(&p, 180), 0);
  EXPECT_TRUE(PointIs(p, {INT_MIN, -1}));
}

// ---------------------------------------------------------------------------
// Rounding and ratios

TEST(ZclRatio, RoundDownAndUp) {
  // Down is b * (a / b) with truncation; up is the same value, plus b when it lies below a. For 17
  // and 8 that is 16 and 16 + 8 = 24. For -17 it is -16 both times, as -16 is not below -17.
  struct Case {
    LONG a, b, down, up;
  } cases[] = {
      {17, 8, 16, 24},
      {16, 8, 16, 16},
      {0, 8, 0, 0},
      {17, 0, 17, 17},                      // no grid
      {-17, 8, -16, -16},                   // truncation toward zero
      {17, -8, 16, 8},                      // b * (a / b) = 16, below 17, plus b
      {INT_MIN, -1, INT_MIN, INT_MIN},      // no trap on INT_MIN / -1
      {INT_MAX, 2, INT_MAX - 1, INT_MIN},   // the round-up wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
    EXPECT_EQ(ZCL32RoundDown(c.a, c.b), c.down);
    EXPECT_EQ(ZCL32RoundUp(c.a, c.b), c.up);
  }
  // The 16-bit variants give the sign-extended low 16 bits.
  EXPECT_EQ(ZCLRoundDown(17, 8), 16);
  EXPECT_EQ(ZCLRoundUp(-17, 8), -16);
  EXPECT_EQ(ZCLRoundUp(32767, 2), -32768);
  EXPECT_EQ(ZCLRoundDown(70000, 1), 4464);
}

TEST(ZclRatio, RoundedDivide) {
  // Mode 0 rounds to the nearest with halves going down, a positive mode rounds up and a negative
  // one down. 7 / 2 leaves 1, and twice 1 is not above 2, so mode 0 gives 3; 11 / 4 leaves 3, and
  // 6 is above 4, so 2 goes up to 3. Exact quotients stay: 8 / 4 is 2 even in mode 1.
  struct Case {
    UINT a, b;
    LONG mode;
    UINT result;
  } cases[] = {
      {7, 2, 0, 3},  {7, 2, 1, 4},  {7, 2, -1, 3}, {9, 4, 0, 2},  {11, 4, 0, 3}, {8, 4, 1, 2},
      {9, 4, 5, 3},  {9, 4, -7, 2}, {0, 5, 1, 0},  {5, 10, 0, 0}, {6, 10, 0, 1},
      {0xFFFFFFFE, 0xFFFFFFFF, 0, 1},  // twice the remainder does not wrap
      {0xFFFFFFFF, 0x80000000, 0, 2},
      {5, 0, 0, 0},  // not allowed; must not trap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b << " mode " << c.mode);
    // For 0xFFFFFFFE / 0xFFFFFFFF a remainder doubled in 32 bits would wrap to 0xFFFFFFFC, below
    // the divisor, and give 0 instead of 1.
    EXPECT_EQ(ZCLRoundedDivide(c.a, c.b, c.mode), c.result);
  }
}

TEST(ZclRatio, MultiplyByRatio) {
  // Computes a * b / c, truncated. The product wraps at 32 bits in both variants. 65535 * 65537 is
  // 4294967295, which just fits, and dividing by 65535 gives 65537, cut to 1 with kOverflow in the
  // 16-bit variant.
  struct Case {
    UINT a, b, c;
    ZERR status32;
    UINT result32;
    ZERR status16;
    UINT result16;
  } cases[] = {
      {300, 200, 100, 0, 600, 0, 600},
      {10, 10, 3, 0, 33, 0, 33},
      {70000, 1, 1, 0, 70000, kOverflow, 4464},
      {65536, 65536, 1, 0, 0, 0, 0},  // the 32-bit product wraps
      {65535, 65537, 65535, 0, 65537, kOverflow, 1},
      {5, 5, 0, kDivZero, 12345, kDivZero, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " * " << c.b << " / " << c.c);
    UINT r = 12345;
    EXPECT_EQ(ZCL32MultiplyByRatio(c.a, c.b, c.c, &r), c.status32);
    EXPECT_EQ(r, c.result32);
    UINT r16 = 12345;
    EXPECT_EQ(ZCLMultiplyByRatio(c.a, c.b, c.c, &r16), c.status16);
    EXPECT_EQ(r16, c.result16);
  }
  EXPECT_EQ(ZCL32MultiplyByRatio(1, 1, 1, nullptr), kNullPointer);
}

TEST(ZclRatio, CompareRatio) {
  // Gives the sign of a * d against c * b, so nothing is divided and a zero denominator needs no
  // case of its own. 1/2 against 1/3 compares 3 with 2 and gives 1.
  struct Case {
    UINT a, b, c, d;
    LONG result;
  } cases[] = {
      {1, 2, 1, 3, 1},   {1, 3, 1, 2, -1}, {2, 4, 1, 2, 0},  {0, 1, 0, 5, 0},
      {3, 0, 1, 1, 1},           // 3 * 1 > 0 * 1: cross products, zero denominators included
      {65536, 1, 1, 65536, -1},  // 65536 * 65536 wraps to 0, below 1 * 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << "/" << c.b << " vs " << c.c << "/" << c.d);
    EXPECT_EQ(ZCL32CompareRatio(c.a, c.b, c.c, c.d), c.result);
    EXPECT_EQ(ZCLCompareRatio(c.a, c.b, c.c, c.d), c.result);
  }
}

TEST(ZclRatio, GcdAndLcm) {
  // The least common multiple has to divide by the gcd before it multiplies: 4294967295 / 65535 *
  // 65535 fits in 32 bits, where the product of the two inputs would wrap.
  struct Case {
    UINT a, b, gcd, lcm;
  } cases[] = {
      {12, 18, 6, 36}, {7, 13, 1, 91}, {100, 100, 100, 100}, {1, 255, 1, 255},
      {4294967295u, 65535, 65535, 4294967295u},
      {65536, 65537, 1, 65536},  // 65536 * 65537 wraps at 32 bits
      {0, 9, 9, 0},              // not allowed; must not trap
      {9, 0, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
    EXPECT_EQ(ZCLGcd(c.a, c.b), c.gcd);
    EXPECT_EQ(ZCLLcm(c.a, c.b), c.lcm);
  }
}

// ---------------------------------------------------------------------------
// Adjusting ratios

struct Ratio {
  unsigned num, den;
};

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

Ratio unpack(DWORD packed) { return {ZCL_RATIO_NUM(packed), ZCL_RATIO_DEN(packed)}; }

TEST(ZclAdjustRatio, Cases) {
  // Direction 0 takes the nearest ratio, a positive one allows only ratios not below a/b and a
  // negative one only ratios not above it. If both terms are already within the limit they come
  // back unreduced, as 100/200 does, while a searched result such as that of 1000/3000 comes back
  // as 1/3.
  struct Case {
    UINT a, b, limit;
    LONG direction;
    Ratio expected;
  } cases[] = {
      // The early cases, in order.
      {0, 5, 255, 0, {1, 255}},
      {0, 0, 255, 1, {1, 1}},
      {5, 0, 255, -1, {255, 1}},
      {100, 200, 255, 0, {100, 200}},   // both within the limit
      {255, 255, 255, 1, {255, 255}},
      {1000, 2, 255, 0, {255, 1}},      // above limit/1
      {1020, 4, 255, -1, {255, 1}},     // exactly limit/1
      {2, 1000, 255, 0, {1, 255}},      // below 1/limit
      {4, 1020, 255, 1, {1, 255}},      // exactly 1/limit
      {64, 1, 32, 0, {32, 1}},
      // The search.
      {1000, 3000, 255, 0, {1, 3}},
      {1000, 3001, 255, 0, {1, 3}},
      {1000, 3001, 255, 1, {1, 3}},
      {1000, 3001, 255, -1, {83, 250}},  // 1/3 is just above 1000/3001
      {300, 100, 255, 1, {3, 1}},
      {300, 100, 255, -1, {3, 1}},
      {640, 480, 255, 0, {4, 3}},
      {1700, 2200, 255, 0, {17, 22}},
      {1700, 2200, 255, 1, {17, 22}},
      {2200, 1700, 255, -1, {22, 17}},
      {1000, 355, 32, 0, {31, 11}},
      {12345, 678, 100, 0, {91, 5}},
      {1000, 999, 255, 0, {1, 1}},
      {99999, 100000, 1000, 0, {1, 1}},
      // 1/1 starts the search but counts only on the allowed side.
      {10001, 10000, 255, 0, {1, 1}},
      {10001, 10000, 255, -1, {1, 1}},
      {10001, 10000, 255, 1, {252, 251}},
      {10010, 10000, 255, 1, {252, 251}},
      {997, 1000, 32, 0, {1, 1}},
      {997, 1000, 32, 1, {1, 1}},
      {997, 1000, 32, -1, {31, 32}},
      // A target below 1/10000: the search must not divide by it.
      {2, 30000, 20000, 0, {1, 20000}},
      // A limit beyond 16-bit terms is held to 65535.
      {100000, 1, 0xFFFFFFFF, 0, {65535, 1}},
      {70000, 70001, 0xFFFFFFFF, 0, {9999, 10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << "/" << c.b << " limit " << c.limit << " direction " << c.direction);
    // The search compares in steps of 1/10000. 10001/10000 is 10001 and 1/1 is 10000, too low for
    // direction 1; 252/251 is 10039, the same step as 255/254, and has the smaller terms.
    const Ratio r = unpack(ZCLAdjustRatio(c.a, c.b, c.limit, c.direction));
    EXPECT_EQ(r.num, c.expected.num);
    EXPECT_EQ(r.den, c.expected.den);
  }
}

// The search must find the best ratio at 1/10000 steps on the allowed side,
// with terms within the limit: checked against trying every pair.
TEST(ZclAdjustRatio, SearchFindsTheBestAllowedRatio) {
  // With a from 33 and b from 40, both terms are above the limit, so the early return of unchanged
  // terms is never taken.
  const unsigned limit = 32;
  for (UINT a = 33; a < 400; a += 7) {
    for (UINT b = 40; b < 700; b += 13) {
      if (static_cast<uint64_t>(a) >= static_cast<uint64_t>(b) * limit || static_cast<uint64_t>(a) * limit <= b)
        continue;
      // Truncated to whole steps in the same way as the candidates below; a finer target could
      // make a different pair look best.
      const int64_t target = static_cast<int64_t>(a) * 10000 / b;
      for (LONG direction : {-1, 0, 1}) {
        const auto allowed = [&](int64_t error) {
          // The error is target minus candidate, so a positive direction, which allows no ratio
          // below the target, needs an error of 0 or less.
          return direction > 0 ? error <= 0 : direction < 0 ? error >= 0 : true;
        };
        int64_t best = INT64_MAX;
        for (unsigned i = 1; i <= limit; ++i)
          for (unsigned j = 1; j <= limit; ++j) {
            const int64_t error = target - static_cast<int64_t>(i) * 10000 / j;
            if (allowed(error)) best = std::min(best, magnitude(error));
          }
        const Ratio r = unpack(ZCLAdjustRatio(a, b, limit, direction));
        SCOPED_TRACE(::testing::Message() << a << "/" << b << " direction " << direction << " gave " << r.num
                                          << "/" << r.den);
        ASSERT_TRUE(r.num >= 1 && r.num <= limit && r.den >= 1 && r.den <= limit);
        const int64_t error = target - static_cast<int64_t>(r.num) * 10000 / r.den;
        EXPECT_TRUE(allowed(error));
        // Compares the error, not the pair, because several pairs share a step: 1/2 and 2/4 are
        // both 5000.
        EXPECT_EQ(magnitude(error), best);
      }
    }
  }
}

// Runs an in-out factors function over (input, expected output) rows.
struct FactorCase {
  ZCLScaleFactors in, out;
};

void ExpectEach(ZERR (*fn)(ZCLScaleFactors*), std::initializer_list<FactorCase> cases) {
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(describe(c.in));
    ZCLScaleFactors f = c.in;
    EXPECT_EQ(fn(&f), 0);
    EXPECT_TRUE(FactorsAre(f, c.out));
  }
}

TEST(ZclAdjustRatio, AdjustScaleFactors) {
  // Each axis is held to terms of 1 to 32 as a ratio of its own: 100/250 becomes 2/5 and 1/255
  // becomes 1/32. An axis already within the limit keeps its terms even when the other one
  // changes, so 2/2 is not reduced to 1/1.
  ExpectEach(ZCLAdjustScaleFactors, {
      {factors(64, 1, 1, 1), factors(32, 1, 1, 1)},
      {factors(3, 4, 5, 6), factors(3, 4, 5, 6)},          // all within 1..32
      {factors(32, 32, 1, 1), factors(32, 32, 1, 1)},
      {factors(0, 5, 2, 3), factors(1, 32, 2, 3)},
      {factors(5, 0, 2, 3), factors(32, 1, 2, 3)},
      {factors(1, 1, 100, 250), factors(1, 1, 2, 5)},      // either axis triggers both
      {factors(200, 100, 1, 255), factors(2, 1, 1, 32)},
      {factors(255, 254, 2, 2), factors(1, 1, 2, 2)},
  });
  EXPECT_EQ(ZCLAdjustScaleFactors(nullptr), kNullPointer);
}

// ---------------------------------------------------------------------------
// Fitting and fast factors

TEST(ZclFitToRect, Factors) {
  // The zoom target / source is the adjusted source / target with its terms swapped, rounded
  // toward the smaller zoom. 10001 / 10000 gives 252/251 in the adjusting table with direction 1,
  // hence 251/252 here. 300 onto 100 needs a search and gives 1/3, while 200 onto 100 is within
  // 255 already and stays 100/200.
  struct Case {
    RECT source, target;
    ZCLScaleFactors expected;
  } cases[] = {
      {{0, 0, 300, 200}, {0, 0, 100, 100}, factors(1, 3, 100, 200)},
      {{0, 0, 2550, 3300}, {0, 0, 800, 600}, factors(16, 51, 2, 11)},
      {{10, 20, 1710, 2220}, {0, 0, 1024, 768}, factors(103, 171, 37, 106)},
      // Just too wide by one pixel: 1/1 would overflow the target.
      {{0, 0, 10001, 100}, {0, 0, 10000, 100}, factors(251, 252, 100, 100)},
      // Empty extents take the extreme factors.
      {{0, 0, 0, 5}, {0, 0, 5, 0}, factors(255, 1, 1, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.source.right << "x" << c.source.bottom);
    ZCLScaleFactors f{};
    EXPECT_EQ(ZCL32FindFitToRectScaleFactors(&c.source, &c.target, &f), 0);
    EXPECT_TRUE(FactorsAre(f, c.expected));
  }
}

TEST(ZclFitToRect, ZoomNeverExceedsTheExactOne) {
  // Widths spread over the range, and pairs within a few pixels of each
  // other, where 1/1 is the tempting answer.
  std::vector<std::pair<LONG, LONG>> pairs;
  // Source widths run 3, 5, 8, 13 and so on, target widths 2, 4, 7, 12, so small and large ones
  // both appear with few pairs.
  for (LONG sw = 3; sw < 20000; sw = sw * 3 / 2 + 1)
    for (LONG tw = 2; tw < 20000; tw = tw * 5 / 3 + 1) pairs.push_back({sw, tw});
  // Sources 1 to 37 pixels wider than the target; for 301 onto 300 a zoom of 1/1 would already be
  // too large.
  for (LONG w : {300, 1000, 5000, 10000, 40000})
    for (LONG d = 1; d < 40; d += 3) pairs.push_back({w + d, w});
  for (const auto& [sw, tw] : pairs) {
    // From a ratio of 255 on, the terms are held at the extreme: 600 onto 2 would get 1/255, more
    // than the exact 1/300, so the rule below cannot apply.
    if (static_cast<int64_t>(sw) >= tw * 255LL || static_cast<int64_t>(tw) >= sw * 255LL)
      continue;  // beyond what 8-bit terms can express
    const RECT source{0, 0, sw, 1};
    const RECT target{0, 0, tw, 1};
    ZCLScaleFactors f{};
    ASSERT_EQ(ZCL32FindFitToRectScaleFactors(&source, &target, &f), 0);
    SCOPED_TRACE(::testing::Message() << sw << " onto " << tw << " gave " << int(f.xNum) << "/" << int(f.xDen));
    // The chosen source/target ratio is never below the exact one, at the
    // search's steps of 1/10000; so the zoom target/source never above it.
    EXPECT_GE(static_cast<int64_t>(f.xDen) * 10000 / f.xNum, static_cast<int64_t>(sw) * 10000 / tw);
  }
}

TEST(ZclFitToRect, SixteenBitVariantCutsTheRectangles) {
  RECT source{0, 0, 40000, 100};
  RECT target{0, 0, 20000, 50};
  ZCLScaleFactors f{};
  EXPECT_EQ(ZCLFindFitToRectScaleFactors(&source, &target, &f), kOverflow);
  EXPECT_EQ(f.xNum, 1);  // computed from the full extents
  EXPECT_EQ(f.xDen, 2);
  // The call writes the cut edges back into the caller's rectangles, so source and target have to
  // be set anew before the next call.
  EXPECT_TRUE(RectIs(source, {0, 0, -25536, 100}));
  EXPECT_TRUE(RectIs(target, {0, 0, 20000, 50}));

  source = {0, 0, 400, 100};
  target = {-40000, 0, 0, 50};
  EXPECT_EQ(ZCLFindFitToRectScaleFactors(&source, &target, &f), kOverflow);
  EXPECT_TRUE(RectIs(target, {25536, 0, 0, 50}));

  source = {0, 0, 400, 100};
  target = {0, 0, 200, 50};
  EXPECT_EQ(ZCLFindFitToRectScaleFactors(&source, &target, &f), 0);
  EXPECT_EQ(ZCLFindFitToRectScaleFactors(&source, nullptr, &f), kNullPointer);
  EXPECT_EQ(ZCL32FindFitToRectScaleFactors(&source, &target, nullptr), kNullPointer);
}

TEST(ZclFastFactor, SnapsReductionsDown) {
  // A reduction goes down to the largest fast factor not above it, by the key num * 10000 / den.
  // 7/25 has key 2800, between 3/11 at 2727 and 2/7 at 2857, so it becomes 3/11. A reduction equal
  // to a fast factor comes back in lowest terms, 2/4 as 1/2, but 5/5 is no reduction and stays.
  ExpectEach(ZCLFindFastScaleFactor, {
      {factors(3, 10, 1, 1), factors(3, 10, 1, 1)},      // key 3000 is a row
      {factors(7, 25, 1, 1), factors(3, 11, 1, 1)},      // key 2800 -> 2727
      {factors(1, 1, 7, 25), factors(1, 1, 3, 11)},
      {factors(1, 255, 1, 40), factors(1, 32, 1, 32)},   // below every key: row 0
      {factors(1, 20, 2, 41), factors(1, 20, 1, 21)},    // key 487 -> 1/21 (476)
      {factors(250, 251, 15, 16), factors(15, 16, 15, 16)},
      {factors(200, 201, 16, 17), factors(15, 16, 15, 16)},
      {factors(3, 2, 5, 5), factors(3, 2, 5, 5)},        // enlargements and 1:1 stay
      {factors(0, 7, 9, 0), factors(1, 32, 9, 0)},       // 0/7 reduces to nothing: row 0
      {factors(2, 4, 6, 8), factors(1, 2, 3, 4)},
  });
  EXPECT_EQ(ZCLFindFastScaleFactor(nullptr), kNullPointer);
}

TEST(ZclFastFactor, EveryFastFactorIsKept) {
  // The set expected to be fast: 1/17 to 1/32, plus the fractions below 1 with a denominator of 2
  // to 16. Only lowest terms enter, since others would come back reduced and fail the comparison.
  std::vector<Ratio> fast;
  for (unsigned d = 17; d <= 32; ++d) fast.push_back({1, d});
  for (unsigned d = 2; d <= 16; ++d)
    for (unsigned n = 1; n < d; ++n)
      if (ZCLGcd(n, d) == 1) fast.push_back({n, d});
  // 16 denominators from 17 to 32, and 79 as the sum of the coprime numerators: 1 for denominator
  // 2, 2 for 3, 2 for 4 and so on up to 8 for 16.
  ASSERT_EQ(fast.size(), 16u + 79u);  // 1/1 is not a reduction
  for (const Ratio& r : fast) {
    ZCLScaleFactors f = factors(r.num, r.den, r.num, r.den);
    EXPECT_EQ(ZCLFindFastScaleFactor(&f), 0);
    EXPECT_EQ(f.xNum, r.num) << r.num << "/" << r.den;
    EXPECT_EQ(f.xDen, r.den) << r.num << "/" << r.den;
  }
}

}  // namespace
