// Coordinate mapping between image, scaled, rotated-normalised and display
// space.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "zcl310.h"

namespace {

// Expected statuses are spelled out as numbers, so the tests pin the exact values a caller
// receives.
constexpr ZERR kBadParam = -31472;
constexpr ZERR kBadHandle = -31473;
constexpr ZERR kBadRotation = -31476;
constexpr ZERR kNullPointer = -31477;
constexpr ZERR kDivZero = -31484;
constexpr ZERR kOverflow = -31487;

::testing::AssertionResult RectIs(const RECT& a, const RECT& e) {
  // Returning an AssertionResult instead of a bool lets a failed EXPECT_TRUE print both
  // rectangles.
  if (a.left == e.left && a.top == e.top && a.right == e.right && a.bottom == e.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                       << ") != (" << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom
                                       << ")";
}

::testing::AssertionResult PointIs(const POINT& a, const POINT& e) {
  if (a.x == e.x && a.y == e.y) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") != (" << e.x << ", " << e.y << ")";
}

// Takes ints so the tables can use plain literals; the casts keep only the low byte, so each value
// must stay within 0 to 255.
ZCLScaleFactors factors(int xn, int xd, int yn, int yd) {
  return {static_cast<BYTE>(xn), static_cast<BYTE>(xd), static_cast<BYTE>(yn), static_cast<BYTE>(yd)};
}

// The argument order differs from the record's: offset comes before origin here because more cases
// need it, while the record holds origin first. A view whose right and bottom are both 0 stands
// for the whole image, so such a view cannot itself be passed through this helper.
ZCLMapParams params(LONG w, LONG h, ZCLScaleFactors f, LONG rotation, RECT view = {0, 0, 0, 0},
                    POINT offset = {0, 0}, POINT origin = {0, 0}) {
  if (view.right == 0 && view.bottom == 0) view = {0, 0, w, h};
  return {w, h, view, f, rotation, origin.x, origin.y, offset.x, offset.y};
}

// Compares raw bytes, so a write to any part of the context shows, including parts no test reads
// by name.
bool same_bytes(const ZCLMapCxt& a, const ZCLMapCxt& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ZclMap : public ::testing::Test {
 protected:
  // The context is filled with 0xCD before the init call, so a field that init leaves alone holds
  // junk instead of a lucky zero.
  void SetUp() override {
    std::memset(&cxt, 0xCD, sizeof cxt);
    ASSERT_EQ(ZCLMapInit(&cxt), 0);
  }
  // A failed ASSERT here returns only from this helper. The test goes on with the previous
  // mapping, so later failures in the same test may follow from this one.
  void Set(const ZCLMapParams& p) { ASSERT_EQ(ZCL32MapSetParams(&cxt, &p), 0); }

  // Runs a value through a chain of 32-bit conversions.
  template <class T>
  T Through(T v, std::initializer_list<ZERR (*)(ZCLMapCxt*, T*)> steps) {
    // Each step changes v in place and so feeds the next; the order of the list is the order of
    // the spaces. A failed step is reported, but the chain still runs to its end.
    for (auto step : steps) EXPECT_EQ(step(&cxt, &v), 0);
    return v;
  }
  // Forward order is scale (L to S), turn and normalise (S to SRN), then shift (SRN to D). ToImage
  // undoes these in reverse order, and a chain in another order would mix coordinates of different
  // spaces.
  POINT ToDisplay(POINT p) { return Through(p, {ZCL32MapLPtToSPt, ZCL32MapSPtToSRNPt, ZCL32MapSRNPtToDPt}); }
  POINT ToImage(POINT p) { return Through(p, {ZCL32MapDPtToSRNPt, ZCL32MapSRNPtToSPt, ZCL32MapSPtToLPt}); }
  RECT ToDisplay(RECT r) {
    return Through(r, {ZCL32MapLRectToSRect, ZCL32MapSRectToSRNRect, ZCL32MapSRNRectToDRect});
  }
  RECT ToImage(RECT r) { return Through(r, {ZCL32MapDRectToSRNRect, ZCL32MapSRNRectToSRect, ZCL32MapSRectToLRect}); }

  ZCLMapCxt cxt;
};

TEST_F(ZclMap, InitWritesTheDefaults) {
  // Pins the size of the context, which callers allocate themselves; a changed field layout that
  // alters the size fails here.
  EXPECT_EQ(ZCLMapCxtSize(), 116u);
  EXPECT_EQ(cxt.dwSignature, 0x80806577u);
  ZCLMapParams p;
  // Filled with a nonzero pattern so the checks below can pass only on values the call really
  // wrote.
  std::memset(&p, 0x55, sizeof p);
  ASSERT_EQ(ZCL32MapGetParams(&cxt, &p), 0);
  EXPECT_EQ(p.lImageWidth, 1);
  EXPECT_EQ(p.lImageHeight, 1);
  EXPECT_TRUE(RectIs(p.rcView, {0, 0, 1, 1}));
  EXPECT_EQ(p.sf.xNum, 1);
  EXPECT_EQ(p.sf.xDen, 1);
  EXPECT_EQ(p.sf.yNum, 1);
  EXPECT_EQ(p.sf.yDen, 1);
  EXPECT_EQ(p.lRotation, 0);
  // The OR is 0 only if all four values are 0.
  EXPECT_EQ(p.lDispOriginX | p.lDispOriginY | p.lDispOffsetX | p.lDispOffsetY, 0);
  // The defaults map every space onto the same coordinates.
  EXPECT_TRUE(PointIs(ToDisplay(POINT{7, -3}), {7, -3}));
  EXPECT_TRUE(RectIs(ToImage(RECT{1, 2, 3, 4}), {1, 2, 3, 4}));
  EXPECT_EQ(ZCLMapInit(nullptr), kBadHandle);
}

// The whole image lands at (0, 0) in SRN space whatever the rotation.
TEST_F(ZclMap, NormalisingOffsetForEveryRotation) {
  // The turn is clockwise and works on the scaled size. For a scaled image of W by H, 90 needs the
  // offset (H, 0), 180 needs (W, H) and 270 needs (0, W). Angles are taken modulo 360, so -90 acts
  // as 270 and 450 as 90. In the last case 100 * 3 / 1 = 300 and 50 * 1 / 3 = 16.67, which rounds
  // to 17.
  struct Case {
    LONG rotation;
    ZCLScaleFactors f;
    POINT norm;
    RECT image;  // in SRN space
  } cases[] = {
      {0, factors(1, 1, 1, 1), {0, 0}, {0, 0, 100, 50}},
      {90, factors(1, 1, 1, 1), {50, 0}, {0, 0, 50, 100}},
      {180, factors(1, 1, 1, 1), {100, 50}, {0, 0, 100, 50}},
      {270, factors(1, 1, 1, 1), {0, 100}, {0, 0, 50, 100}},
      {-90, factors(1, 1, 1, 1), {0, 100}, {0, 0, 50, 100}},
      {450, factors(1, 1, 1, 1), {50, 0}, {0, 0, 50, 100}},
      {90, factors(1, 2, 1, 2), {25, 0}, {0, 0, 25, 50}},
      {180, factors(3, 1, 1, 3), {300, 17}, {0, 0, 300, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation);
    Set(params(100, 50, c.f, c.rotation));
    // These two fields are computed by SetParams; the conversions below must then arrive at the
    // same rectangle as rcImage.
    EXPECT_TRUE(PointIs(cxt.ptNormOffset, c.norm));
    EXPECT_TRUE(RectIs(cxt.rcImage, c.image));
    RECT whole{0, 0, 100, 50};
    EXPECT_EQ(ZCL32MapLRectToSRect(&cxt, &whole), 0);
    EXPECT_EQ(ZCL32MapSRectToSRNRect(&cxt, &whole), 0);
    EXPECT_TRUE(RectIs(whole, c.image));
  }
}

TEST_F(ZclMap, PointsThroughEveryRotation) {
  // With W = 100 and H = 50, (x, y) goes to (H - y, x) at 90, to (W - x, H - y) at 180 and to (y,
  // W - x) at 270. So (30, 10) becomes (40, 30), (70, 40) and (10, 70). Coordinates name edges,
  // not pixels: (100, 50) is the far corner and lands exactly on a corner, with no -1 correction.
  struct Case {
    LONG rotation;
    POINT l;
    POINT srn;
  } cases[] = {
      {0, {0, 0}, {0, 0}},       {0, {100, 50}, {100, 50}}, {0, {30, 10}, {30, 10}},
      {90, {0, 0}, {50, 0}},     {90, {100, 50}, {0, 100}}, {90, {30, 10}, {40, 30}},
      {180, {0, 0}, {100, 50}},  {180, {100, 50}, {0, 0}},  {180, {30, 10}, {70, 40}},
      {270, {0, 0}, {0, 100}},   {270, {100, 50}, {50, 0}}, {270, {30, 10}, {10, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation << " L (" << c.l.x << ", " << c.l.y << ")");
    Set(params(100, 50, factors(1, 1, 1, 1), c.rotation));
    POINT p = c.l;
    ASSERT_EQ(ZCL32MapLPtToSPt(&cxt, &p), 0);
    ASSERT_EQ(ZCL32MapSPtToSRNPt(&cxt, &p), 0);
    EXPECT_TRUE(PointIs(p, c.srn));
    // Going back to S is enough to compare with the L point, because at factors of 1/1 both spaces
    // hold the same coordinates.
    ASSERT_EQ(ZCL32MapSRNPtToSPt(&cxt, &p), 0);
    EXPECT_TRUE(PointIs(p, c.l));
  }
}

TEST_F(ZclMap, ScaleRoundsAsTheGeometryFunctions) {
  // 3 * 1 / 2 = 1.5 rounds up to 2 on both axes. The rotation of 90 has no effect yet, since L to
  // S only scales.
  Set(params(100, 50, factors(1, 2, 1, 2), 90));
  POINT p{3, 3};
  ASSERT_EQ(ZCL32MapLPtToSPt(&cxt, &p), 0);
  EXPECT_TRUE(PointIs(p, {2, 2}));

  // L -> S of a rectangle is ZCL32ScaleRect (then ordered).
  const struct {
    RECT r;
    ZCLScaleFactors f;
  } cases[] = {
      {{1, 1, 4, 4}, factors(1, 2, 1, 2)},
      {{10, 20, 17, 29}, factors(2, 3, 3, 4)},
      {{-7, -5, 9, 11}, factors(5, 7, 7, 5)},
  };
  // The expected rectangle comes from ZCL32ScaleRect rather than from written numbers, so this
  // loop shows that the two functions agree, including on negative edges and on different factors
  // per axis.
  for (const auto& c : cases) {
    Set(params(100, 50, c.f, 0));
    RECT mapped = c.r;
    ASSERT_EQ(ZCL32MapLRectToSRect(&cxt, &mapped), 0);
    RECT scaled = c.r;
    ASSERT_EQ(ZCL32ScaleRect(&scaled, c.f), 0);
    EXPECT_TRUE(RectIs(mapped, scaled));
  }
}

TEST_F(ZclMap, ViewAndDisplayOffsets) {
  // The top left corner of the view, once scaled and turned, lands on origin plus offset. In the
  // rotated case the view spans x from 50 - 40 = 10 to 50 - 10 = 40 and y from 20 to 60 in SRN
  // space, so image point (20, 40) is its top left corner and goes to (0, 0). In the scaled case
  // (21, 11) becomes (42, 22), the view corner becomes (40, 20), and the difference (2, 2) plus
  // the offset (3, 3) gives (5, 5).
  struct Case {
    const char* what;
    ZCLMapParams p;
    POINT l;
    POINT d;
  } cases[] = {
      {"display offset", params(100, 50, factors(1, 1, 1, 1), 0, {0, 0, 100, 50}, {10, 20}), {0, 0}, {10, 20}},
      {"view corner to display origin", params(100, 50, factors(1, 1, 1, 1), 0, {20, 10, 80, 40}), {20, 10}, {0, 0}},
      {"origin plus offset", params(100, 50, factors(1, 1, 1, 1), 0, {20, 10, 80, 40}, {1, 2}, {5, 5}), {20, 10},
       {6, 7}},
      {"rotated view", params(100, 50, factors(1, 1, 1, 1), 90, {20, 10, 60, 40}), {20, 40}, {0, 0}},
      {"scaled view", params(100, 50, factors(2, 1, 2, 1), 0, {20, 10, 60, 40}, {3, 3}), {21, 11}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(c.p);
    EXPECT_TRUE(PointIs(ToDisplay(c.l), c.d));
  }
  // The rotated view's rectangle fills the display from (0, 0).
  Set(params(100, 50, factors(1, 1, 1, 1), 90, {20, 10, 60, 40}));
  // The turn swaps the view's sides: 40 wide by 30 high becomes 30 by 40.
  EXPECT_TRUE(RectIs(ToDisplay(RECT{20, 10, 60, 40}), {0, 0, 30, 40}));
}

// D -> L -> D keeps a display rectangle on the pixels it covered when the
// display reduces; L -> D -> L keeps image coordinates when it enlarges.
TEST_F(ZclMap, RoundTripsThroughAllSpaces) {
  // -90 and 630 both reduce to 270, so the way back is also tried with angles outside 0 to 359.
  const LONG rotations[] = {0, 90, 180, 270, -90, 630};
  struct Scale {
    ZCLScaleFactors f;
    // Chooses the direction that loses nothing. At 1/2, display 5 goes to image 10 and back to 5,
    // but image 3 goes to 2 and comes back as 4. When enlarging, the image side is the coarser
    // one, so the trip starts there. A scale of 1/1 would survive either way and is run as
    // reducing.
    bool reduces;
  } scales[] = {
      {factors(1, 1, 1, 1), true}, {factors(1, 2, 1, 2), true}, {factors(2, 3, 1, 4), true},
      {factors(2, 1, 2, 1), false}, {factors(3, 1, 1, 1), false},
  };
  const RECT views[] = {{0, 0, 120, 80}, {30, 20, 90, 60}};
  const POINT offsets[] = {{0, 0}, {-15, 40}};
  for (LONG rotation : rotations)
    for (const Scale& s : scales)
      for (const RECT& view : views)
        for (const POINT& offset : offsets) {
          SCOPED_TRACE(::testing::Message() << "rotation " << rotation << " scale " << int(s.f.xNum) << "/"
                                            << int(s.f.xDen) << "," << int(s.f.yNum) << "/" << int(s.f.yDen)
                                            << " view left " << view.left << " offset " << offset.x);
          Set(params(120, 80, s.f, rotation, view, offset));
          if (s.reduces) {
            // Display points over the image: its SRN bounds moved by the display offset.
            const RECT shown = cxt.rcImage;
            for (LONG y = shown.top; y < shown.bottom; y += 7)
              for (LONG x = shown.left; x < shown.right; x += 5) {
                // ptDispOffset is read from the context, not from the case, so the sample points
                // follow what SetParams worked out.
                const POINT d{x + cxt.ptDispOffset.x, y + cxt.ptDispOffset.y};
                ASSERT_TRUE(PointIs(ToDisplay(ToImage(d)), d));
              }
            // Moves three edges inwards by different amounts, so that swapped or mirrored edges
            // would give another rectangle.
            const RECT d{shown.left + cxt.ptDispOffset.x + 1, shown.top + cxt.ptDispOffset.y + 2,
                         shown.right + cxt.ptDispOffset.x - 3, shown.bottom + cxt.ptDispOffset.y};
            EXPECT_TRUE(RectIs(ToDisplay(ToImage(d)), d));
          } else {
            for (LONG y = 0; y <= 80; y += 9)
              for (LONG x = 0; x <= 120; x += 11) ASSERT_TRUE(PointIs(ToImage(ToDisplay(POINT{x, y})), {x, y}));
            EXPECT_TRUE(RectIs(ToImage(ToDisplay(RECT{5, 6, 70, 33})), {5, 6, 70, 33}));
          }
        }
}

// The last two cases carry several bad values at once and pin the order of the checks: image size
// first, then the denominators, then the rotation. A caller sees only the first failure, so
// reordering the checks changes the reported status.
TEST_F(ZclMap, SetParamsRefusesBadParametersAndChangesNothing) {
  struct Case {
    const char* what;
    ZCLMapParams p;
    ZERR status;
  } cases[] = {
      {"width 0", params(0, 50, factors(1, 1, 1, 1), 0), kBadParam},
      {"negative height", params(100, -1, factors(1, 1, 1, 1), 0), kBadParam},
      {"rotation 45", params(100, 50, factors(1, 1, 1, 1), 45), kBadRotation},
      {"rotation -1", params(100, 50, factors(1, 1, 1, 1), -1), kBadRotation},
      {"zero x denominator", params(100, 50, factors(1, 0, 1, 1), 0), kDivZero},
      {"zero y denominator", params(100, 50, factors(1, 1, 1, 0), 90), kDivZero},
      {"width before the rest", params(0, 50, factors(1, 0, 1, 1), 45), kBadParam},
      {"denominator before rotation", params(10, 50, factors(1, 0, 1, 1), 45), kDivZero},
  };
  // Starts from settings unlike the defaults, so a refused call that reset the context would be
  // noticed as well.
  Set(params(100, 50, factors(1, 2, 1, 2), 90, {10, 10, 50, 40}, {3, 4}));
  const ZCLMapCxt before = cxt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Passed as a copy because the calls take the record by non-const pointer, and the 16-bit one
    // writes to it on success.
    ZCLMapParams p = c.p;
    EXPECT_EQ(ZCL32MapSetParams(&cxt, &p), c.status);
    EXPECT_TRUE(same_bytes(cxt, before));
    EXPECT_EQ(ZCLMapSetParams(&cxt, &p), c.status);
    EXPECT_TRUE(same_bytes(cxt, before));
  }
  EXPECT_EQ(ZCL32MapSetParams(&cxt, nullptr), kNullPointer);
  EXPECT_EQ(ZCL32MapGetParams(&cxt, nullptr), kNullPointer);
}

TEST_F(ZclMap, BadSignatureIsRefusedEverywhere) {
  using PointFn = ZERR (*)(ZCLMapCxt*, POINT*);
  using RectFn = ZERR (*)(ZCLMapCxt*, RECT*);
  // Lists the 16-bit and the 32-bit form of each conversion, since both must check the context
  // before touching the value. A new conversion belongs in these tables too.
  const PointFn point_fns[] = {
      ZCLMapLPtToSPt,     ZCLMapSPtToSRNPt,   ZCLMapSRNPtToDPt,   ZCLMapSPtToLPt,     ZCLMapSRNPtToSPt,
      ZCLMapDPtToSRNPt,   ZCL32MapLPtToSPt,   ZCL32MapSPtToSRNPt, ZCL32MapSRNPtToDPt, ZCL32MapSPtToLPt,
      ZCL32MapSRNPtToSPt, ZCL32MapDPtToSRNPt,
  };
  const RectFn rect_fns[] = {
      ZCLMapLRectToSRect,     ZCLMapSRectToSRNRect,   ZCLMapSRNRectToDRect,   ZCLMapDRectToSRNRect,
      ZCLMapSRNRectToSRect,   ZCLMapSRectToLRect,     ZCL32MapLRectToSRect,   ZCL32MapSRectToSRNRect,
      ZCL32MapSRNRectToDRect, ZCL32MapDRectToSRNRect, ZCL32MapSRNRectToSRect, ZCL32MapSRectToLRect,
  };
  // At rotation 90 an S to SRN step would turn (1, 2) into (48, 1), so a conversion that ran
  // despite the bad signature would show in the value.
  Set(params(100, 50, factors(1, 1, 1, 1), 90));
  ZCLMapCxt broken = cxt;
  // One more than the good signature; the other fields remain valid, so nothing else can cause the
  // refusal.
  broken.dwSignature = 0x80806578;
  const ZCLMapCxt before = broken;
  // The second pass uses a null context, which must give the same status as a bad signature. The
  // cast gives both list entries one type, which the braced list needs.
  for (ZCLMapCxt* c : {&broken, static_cast<ZCLMapCxt*>(nullptr)}) {
    for (PointFn fn : point_fns) {
      POINT p{1, 2};
      EXPECT_EQ(fn(c, &p), kBadHandle);
      EXPECT_TRUE(PointIs(p, {1, 2}));
    }
    for (RectFn fn : rect_fns) {
      RECT r{1, 2, 3, 4};
      EXPECT_EQ(fn(c, &r), kBadHandle);
      EXPECT_TRUE(RectIs(r, {1, 2, 3, 4}));
    }
    // These parameters are valid by themselves, so only the context can be the reason for refusal.
    ZCLMapParams p = params(10, 10, factors(1, 1, 1, 1), 0);
    EXPECT_EQ(ZCL32MapSetParams(c, &p), kBadHandle);
    EXPECT_EQ(ZCLMapSetParams(c, &p), kBadHandle);
    EXPECT_EQ(ZCL32MapGetParams(c, &p), kBadHandle);
    EXPECT_EQ(ZCLMapGetParams(c, &p), kBadHandle);
  }
  EXPECT_TRUE(same_bytes(broken, before));
  // A null point or rectangle on a good context.
  EXPECT_EQ(ZCL32MapLPtToSPt(&cxt, nullptr), kNullPointer);
  EXPECT_EQ(ZCLMapSRectToLRect(&cxt, nullptr), kNullPointer);
}

// A context is caller memory: fields behind a good signature are checked
// before they are divided or turned by.
TEST_F(ZclMap, DamagedContextFieldsFailCleanly) {
  Set(params(100, 50, factors(1, 1, 1, 1), 0));
  // Written straight into the context, since SetParams would refuse 45.
  cxt.lRotation = 45;
  POINT p{1, 2};
  EXPECT_EQ(ZCL32MapSPtToSRNPt(&cxt, &p), kBadRotation);
  EXPECT_EQ(ZCL32MapSRNPtToSPt(&cxt, &p), kBadRotation);
  EXPECT_TRUE(PointIs(p, {1, 2}));
  // The rotation is put right again, leaving the factors as the only damage for the next checks.
  cxt.lRotation = 0;
  // Both x values are 0 because the directions divide by different ones: L to S by the
  // denominator, S to L by the numerator. Each call thus meets its own zero divisor.
  cxt.sf = factors(0, 0, 1, 1);
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(ZCL32MapLRectToSRect(&cxt, &r), kDivZero);
  EXPECT_EQ(ZCLMapSRectToLRect(&cxt, &r), kDivZero);
  EXPECT_TRUE(RectIs(r, {1, 2, 3, 4}));
}

TEST_F(ZclMap, ZeroNumeratorFailsOnlyOnTheWayBack) {
  // SetParams accepts a numerator of 0, since going forward only multiplies by it: 5 * 0 / 1 = 0.
  // The way back would divide by it, so it fails and leaves the whole point alone, even y, whose
  // factors are good.
  Set(params(100, 50, factors(0, 1, 1, 1), 0));
  POINT p{5, 6};
  ASSERT_EQ(ZCL32MapLPtToSPt(&cxt, &p), 0);
  EXPECT_TRUE(PointIs(p, {0, 6}));
  p = {5, 6};
  EXPECT_EQ(ZCL32MapSPtToLPt(&cxt, &p), kDivZero);
  EXPECT_EQ(ZCLMapSPtToLPt(&cxt, &p), kDivZero);
  EXPECT_TRUE(PointIs(p, {5, 6}));
}

TEST_F(ZclMap, SixteenBitConversionsCutAndReport) {
  Set(params(100, 50, factors(1, 1, 1, 1), 0));
  // A result outside the signed 16-bit range is still stored, cut to its low 16 bits, and the
  // status tells of it: 40000 - 65536 = -25536 and 70000 - 65536 = 4464. So unlike the other
  // failures, kOverflow does not mean the point was left unchanged. 32767 is the largest value
  // that passes.
  struct Case {
    const char* what;
    ZERR (*fn)(ZCLMapCxt*, POINT*);
    POINT in, out;
    ZERR status;
  } cases[] = {
      {"fits", ZCLMapLPtToSPt, {100, -100}, {100, -100}, 0},
      {"x 40000", ZCLMapLPtToSPt, {40000, 0}, {-25536, 0}, kOverflow},
      {"back to L", ZCLMapSPtToLPt, {0, 70000}, {0, 4464}, kOverflow},
      {"to D", ZCLMapSRNPtToDPt, {32767, 0}, {32767, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    POINT p = c.in;
    EXPECT_EQ(c.fn(&cxt, &p), c.status);
    EXPECT_TRUE(PointIs(p, c.out));
  }
  // Only the right edge is out of range; the other three edges are stored as computed.
  RECT r{0, 0, 40000, 10};
  EXPECT_EQ(ZCLMapLRectToSRect(&cxt, &r), kOverflow);
  EXPECT_TRUE(RectIs(r, {0, 0, -25536, 10}));
}

TEST_F(ZclMap, SixteenBitCallsWriteTheContextBackCut) {
  // The 32-bit call stores the offset 70000 whole, which sets up a context that a 16-bit call
  // cannot keep.
  Set(params(100, 50, factors(1, 1, 1, 1), 90, {0, 0, 100, 50}, {70000, -5}));
  EXPECT_EQ(cxt.ptDispOffset.x, 70000);
  POINT p{1, 1};
  // Computed with the full offset on a copy; the context is then cut.
  ASSERT_EQ(ZCLMapSRNPtToDPt(&cxt, &p), kOverflow);
  // 1 + 70000 = 70001 is cut to 4465. Had the offset been cut first, the sum 1 + 4464 would fit
  // and no overflow would be reported.
  EXPECT_TRUE(PointIs(p, {70001 - 65536, -4}));
  // Both the working offset and the copy kept in params are cut, so later calls, 32-bit ones
  // included, work with 4464.
  EXPECT_EQ(cxt.ptDispOffset.x, 70000 - 65536);
  EXPECT_EQ(cxt.params.lDispOffsetX, 70000 - 65536);
  EXPECT_EQ(cxt.lRotation, 90);           // not a coordinate
  // The signature has to stay whole, or the next call on this context would be refused with
  // kBadHandle.
  EXPECT_EQ(cxt.dwSignature, 0x80806577u);

  // SetParams writes the caller's record back cut as well.
  ZCLMapParams big = params(70000, 50, factors(3, 4, 5, 6), 180);
  // Returns 0 although the width is cut from 70000 to 70000 - 65536 = 4464. The caller learns of
  // the cut only by reading its record again.
  ASSERT_EQ(ZCLMapSetParams(&cxt, &big), 0);
  EXPECT_EQ(big.lImageWidth, 4464);
  EXPECT_EQ(big.rcView.right, 4464);
  EXPECT_EQ(big.sf.xNum, 3);  // the factors word is left whole
  EXPECT_EQ(big.sf.yDen, 6);
  EXPECT_EQ(big.lRotation, 180);
  EXPECT_EQ(cxt.params.lImageWidth, 4464);
  ZCLMapParams out{};
  ASSERT_EQ(ZCLMapGetParams(&cxt, &out), 0);
  EXPECT_EQ(out.lImageWidth, 4464);
  EXPECT_EQ(out.sf.yNum, 5);

  // The 32-bit variants keep full values.
  ZCLMapParams wide = params(70000, 50, factors(1, 1, 1, 1), 0);
  // Neither the caller's record nor the context loses its high bits here.
  ASSERT_EQ(ZCL32MapSetParams(&cxt, &wide), 0);
  ASSERT_EQ(ZCL32MapGetParams(&cxt, &out), 0);
  EXPECT_EQ(out.lImageWidth, 70000);
  EXPECT_EQ(wide.lImageWidth, 70000);
}

TEST(ZclMapDisplay, WholeImageToDisplayAndBack) {
  // These calls take the whole mapping as arguments and need no context. At 180, {10, 10, 20, 20}
  // turns into {80, 30, 90, 40}, and the offset of -5 makes it {75, 30, 85, 40}. At 270 with
  // factors of 2 the scaled image is 200 wide, so the 10 by 10 corner becomes 20 by 20 and its y
  // runs from 200 - 20 = 180 to 200.
  struct Case {
    LONG w, h;
    ZCLScaleFactors f;
    LONG rotation;
    POINT offset;
    RECT l, d;
  } cases[] = {
      {100, 50, factors(1, 1, 1, 1), 0, {0, 0}, {0, 0, 100, 50}, {0, 0, 100, 50}},
      {100, 50, factors(1, 1, 1, 1), 90, {10, 20}, {0, 0, 100, 50}, {10, 20, 60, 120}},
      {100, 50, factors(1, 1, 1, 1), 180, {-5, 0}, {10, 10, 20, 20}, {75, 30, 85, 40}},
      {100, 50, factors(2, 1, 2, 1), 270, {0, 0}, {0, 0, 10, 10}, {0, 180, 20, 200}},
      {100, 50, factors(1, 1, 1, 1), -90, {0, 0}, {0, 0, 10, 10}, {0, 90, 10, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation);
    RECT r = c.l;
    ASSERT_EQ(ZCL32LRectToDRect(c.w, c.h, &c.f, c.rotation, c.offset.x, c.offset.y, &r), 0);
    EXPECT_TRUE(RectIs(r, c.d));
    // Works on the rectangle the forward call has just left in r, so the pair must be exact
    // inverses for these cases.
    ASSERT_EQ(ZCL32DRectToLRect(c.w, c.h, &c.f, c.rotation, c.offset.x, c.offset.y, &r), 0);
    EXPECT_TRUE(RectIs(r, c.l));
    RECT r16 = c.l;
    ASSERT_EQ(ZCLLRectToDRect(c.w, c.h, &c.f, c.rotation, c.offset.x, c.offset.y, &r16), 0);
    EXPECT_TRUE(RectIs(r16, c.d));
    ASSERT_EQ(ZCLDRectToLRect(c.w, c.h, &c.f, c.rotation, c.offset.x, c.offset.y, &r16), 0);
    EXPECT_TRUE(RectIs(r16, c.l));
  }
}

TEST(ZclMapDisplay, FailuresLeaveTheRectangle) {
  const ZCLScaleFactors one = factors(1, 1, 1, 1);
  // A numerator of 0 is refused only on the way to L, hence the to_display value of false in its
  // case.
  const ZCLScaleFactors no_x = factors(0, 1, 1, 1);
  struct Case {
    const char* what;
    LONG w, rotation;
    const ZCLScaleFactors* f;
    bool to_display;
    ZERR status;
  } cases[] = {
      {"width 0", 0, 0, &one, true, kBadParam},
      {"rotation 45", 100, 45, &one, true, kBadRotation},
      {"no factors", 100, 0, nullptr, false, kNullPointer},
      {"zero numerator back to L", 100, 0, &no_x, false, kDivZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 32-bit and 16-bit forms have the same signature, so each case runs through both with the
    // same arguments. The second call can reuse r because the first must have left it alone.
    const auto map = c.to_display ? ZCL32LRectToDRect : ZCL32DRectToLRect;
    const auto map16 = c.to_display ? ZCLLRectToDRect : ZCLDRectToLRect;
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(map(c.w, 50, c.f, c.rotation, 0, 0, &r), c.status);
    EXPECT_TRUE(RectIs(r, {1, 2, 3, 4}));
    EXPECT_EQ(map16(c.w, 50, c.f, c.rotation, 0, 0, &r), c.status);
    EXPECT_TRUE(RectIs(r, {1, 2, 3, 4}));
  }
  EXPECT_EQ(ZCL32LRectToDRect(10, 10, &one, 0, 0, 0, nullptr), kNullPointer);
}

TEST(ZclMapDisplay, SixteenBitVariantStoresTheCutWithoutStatus) {
  // The right edge 40000 is stored as -25536 and the status is still 0, whereas ZCLMapLRectToSRect
  // reports kOverflow for the same rectangle. A caller of this form cannot detect the cut from the
  // status and needs the 32-bit form for large images.
  const ZCLScaleFactors one = factors(1, 1, 1, 1);
  RECT r{0, 0, 40000, 10};
  EXPECT_EQ(ZCLLRectToDRect(40000, 10, &one, 0, 0, 0, &r), 0);
  EXPECT_TRUE(RectIs(r, {0, 0, -25536, 10}));
  r = {0, 0, 40000, 10};
  EXPECT_EQ(ZCL32LRectToDRect(40000, 10, &one, 0, 0, 0, &r), 0);
  EXPECT_TRUE(RectIs(r, {0, 0, 40000, 10}));
}

}  // namespace
