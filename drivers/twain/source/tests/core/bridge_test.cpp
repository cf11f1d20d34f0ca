// The conversions and the unit and frame bridge, against a control of the
// test's own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capabilities/cap_conversions.h"
#include "capabilities/scan_bridge.h"
#include "fake_control.h"

namespace corestest {
namespace {

using namespace zivrads;

// Checks the number and code conversions first, then the bridge that turns a scan control's page
// size, picking rectangle and unit properties into TWAIN frames and back. The bridge tests fill a
// FakeControl with property values, lay a ScanControl over it, call one bridge function, and
// compare the frame or the puts and gets the fake has recorded. The recorded order and counts are
// part of what is checked, so an extra property read or a reordered put fails here even when the
// frame is right. This helper lets the tests compare a FIX32 as one number, whole and fraction
// together.
double value(TW_FIX32 f) { return Fix32ToFloat(f); }

// A FIX32 is a signed whole plus an unsigned fraction in 65536ths, so a negative number rounds its
// whole down: -0.5 is -1 + 32768/65536.
TEST(Conversions, Fix32BothWays) {
  const TW_FIX32 half = FloatToFix32(-0.5f);
  EXPECT_EQ(half.Whole, -1);
  EXPECT_EQ(half.Frac, 0x8000);
  EXPECT_FLOAT_EQ(Fix32ToFloat(TW_FIX32{0, 0x8000}), 0.5f);
  // Values that cannot be held: nothing, or the end of the range.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 0.0f}) {
    const TW_FIX32 f = FloatToFix32(bad);
    EXPECT_EQ(f.Whole, 0) << bad;
    EXPECT_EQ(f.Frac, 0) << bad;
  }
  // Numbers beyond the 16-bit whole stop at its ends instead of wrapping round. The fraction at
  // the ends is left unchecked.
  EXPECT_EQ(FloatToFix32(1e9f).Whole, 32767);
  EXPECT_EQ(FloatToFix32(-1e9f).Whole, -32768);
}

TEST(Conversions, BrightnessLevelsAndPercentages) {
  // The scale runs backwards: the TWAIN value is 1000 - 20 * percent, so 25 % gives 500 and 100 %
  // gives -1000.
  const std::pair<float, int> percents[] = {{0, 1000}, {50, 0}, {100, -1000}};
  for (const auto& [percent, twain] : percents) EXPECT_EQ(PercentToFix32(percent).Whole, twain) << percent;
  // One bit stands for one level, bit 0 giving 875. The steps are uneven around the middle: bit 3
  // is 125, bit 4 is 0 and bit 5 is already -375.
  const int levels[] = {875, 625, 375, 125, 0, -375, -625, -875};
  for (int level = 0; level < 8; ++level) EXPECT_EQ(LevelToFix32(1 << level).Whole, levels[level]) << level;
  // AUTO wins over a level; a percentage above 100, and a code with neither,
  // are 50 %.
  const LONG fifty[] = {0x100 | 4, 0x8000 | 120, 0, 0x200};
  // Bit 2 alone would give 375, so the 0 for 0x100 | 4 shows that the AUTO bit is looked at first.
  for (LONG code : fifty) EXPECT_EQ(value(LevelToFix32(code)), 0.0) << code;
  // 100 is the last percentage accepted; 120 in the list above falls back to the middle.
  EXPECT_EQ(LevelToFix32(0x8000 | 100).Whole, -1000);
  // A 16-bit code arriving sign-extended counts by its low 16 bits.
  EXPECT_EQ(LevelToFix32(static_cast<short>(0x8000 | 25)).Whole, 500);
  // The way back is (1000 - value) / 20, so -1000 gives 100.
  const std::pair<float, int> back[] = {{-1000, 100}, {0, 50}, {1000, 0}};
  for (const auto& [twain, percent] : back) EXPECT_EQ(Fix32ToPercent(twain), percent) << twain;
}

TEST(Conversions, ResolutionAndSizeCodes) {
  // The codes are single bits and do not rise with the resolution: 512 is 180 dpi, below the 200
  // of code 8. A combination such as 3, a bit without a resolution such as 256, and 0 all give 0.
  const std::pair<LONG, int> dpis[] = {{1, 75},   {2, 100},  {4, 150},   {8, 200},    {16, 240},   {32, 300},
                                       {64, 400}, {128, 600}, {512, 180}, {1024, 360}, {2048, 720}, {256, 0},
                                       {4096, 0}, {3, 0},    {0, 0}};
  for (const auto& [code, dpi] : dpis) EXPECT_EQ(DpiFromCode(code), dpi) << code;
  const std::pair<LONG, TW_UINT16> sizes[] = {{16, TWSS_A4LETTER}, {8192, TWSS_B5LETTER}, {128, TWSS_USLETTER},
                                              {32768, TWSS_USLEGAL}, {32, TWSS_A5},         {4096, TWSS_B4},
                                              {16384, TWSS_B6},      {64, TWSS_USLEDGER},   {8, TWSS_A3},
                                              {2048, TWSS_B3}};
  // The same table is walked both ways, so a size added to one conversion must be added to the
  // other.
  for (const auto& [code, twss] : sizes) {
    EXPECT_EQ(SizeCodeToTwss(code), twss) << code;
    EXPECT_EQ(TwssToSizeCode(twss), code) << twss;
  }
  // A code without a size becomes TWSS_NONE, and a TWSS value without a code becomes 0, which is
  // no bit of a size mask.
  EXPECT_EQ(SizeCodeToTwss(1), TWSS_NONE);
  EXPECT_EQ(TwssToSizeCode(8), 0);
}

TEST(Conversions, NoResolutionGivesNoPixelLength) {
  // Turning pixels into a length divides by the resolution, so a resolution of 0 needs its own
  // answer of 0 and must not give an infinity.
  EXPECT_EQ(PixelsToInches(2550, 0), 0.0);
  EXPECT_EQ(PixelsToCentimetres(2550, 0), 0.0);
  EXPECT_EQ(InchesToPixels(8.5, 0), 0.0);
  EXPECT_EQ(CentimetresToPixels(21, 0), 0.0);
}

// Expected edges in the unit under test. Right and bottom are positions, not a width and a height.
struct Frame {
  double left, top, right, bottom;
};

// The tolerance is one step of the FIX32 fraction, because a length such as 8.267716 has no exact
// FIX32.
void expect_frame(const TW_FRAME& f, const Frame& want) {
  const double precision = 1.0 / 65536;
  EXPECT_NEAR(value(f.Left), want.left, precision);
  EXPECT_NEAR(value(f.Top), want.top, precision);
  EXPECT_NEAR(value(f.Right), want.right, precision);
  EXPECT_NEAR(value(f.Bottom), want.bottom, precision);
}

TEST(Bridge, PageSizeFramesInEachUnit) {
  struct Case {
    const char* name;
    double width, length;
    bool pixels;
    LONG unit;  // the control's
    TW_UINT16 twain_unit;
    int dpi;
    Frame want;
  };
  // Metric sizes are divided by 2.54 (21 cm is 8.267716 in) and pixels by the resolution (2550 /
  // 300 is 8.5 in, then 21.59 cm). A pixel size loses its fraction before anything else, so 2550.9
  // is 2550.
  const Case cases[] = {
      {"letter in inches", 8.5, 11, false, 0, TWUN_INCHES, 300, {0, 0, 8.5, 11}},
      {"A4 metric in inches", 21, 29.7, false, 1, TWUN_INCHES, 300, {0, 0, 8.267716, 11.692913}},
      {"pixels in inches", 2550, 3300, true, 0, TWUN_INCHES, 300, {0, 0, 8.5, 11}},
      {"pixels in centimetres", 2550, 3300, true, 0, TWUN_CENTIMETERS, 300, {0, 0, 21.59, 27.94}},
      {"inches in pixels", 8.5, 11, false, 0, TWUN_PIXELS, 300, {0, 0, 2550, 3300}},
      {"part pixels are whole first", 2550.9, 3300.5, true, 0, TWUN_PIXELS, 300, {0, 0, 2550, 3300}},
      {"pixels at no resolution", 2550, 3300, true, 0, TWUN_INCHES, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeControl control;
    control[kScanSizeWidth] = c.width;
    control[kScanSizeLength] = c.length;
    control[kScanSizePixels] = c.pixels;
    control[kUnit] = c.unit;
    ScanControl scan(control);
    // The 7s are there to be overwritten: the zeros expected in Left and Top must come from the
    // call.
    TW_FRAME frame{{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    PageSizeFrame(scan, frame, c.twain_unit, c.dpi);
    expect_frame(frame, c.want);
  }
  // Points are not a unit of the bridge: Right and Bottom stay.
  FakeControl control;
  control[kScanSizeWidth] = 8.5;
  ScanControl scan(control);
  // The check covers Right and Bottom and says nothing about Left and Top.
  TW_FRAME frame{{7, 0}, {7, 0}, {7, 0}, {7, 0}};
  PageSizeFrame(scan, frame, TWUN_POINTS, 300);
  EXPECT_EQ(frame.Right.Whole, 7);
  EXPECT_EQ(frame.Bottom.Whole, 7);
}

TEST(Bridge, PickingRectangleReadAndWrittenBack) {
  FakeControl control;
  control[kDevicePickingLeft] = 1;
  control[kDevicePickingTop] = 2;
  control[kDevicePickingWidth] = 3;
  control[kDevicePickingHeight] = 4;
  control[kScanSizeWidth] = 8.5;
  control[kScanSizeLength] = 11;
  ScanControl scan(control);
  TW_FRAME frame{};
  // The rectangle comes as a corner and a size, so right is 1 + 3 and bottom is 2 + 4. The page
  // size is set as well, which shows that the rectangle goes before it.
  EXPECT_EQ(CurrentFrameInCurrentUnit(scan, zscan::kSideBack, frame, 300), TWUN_INCHES);
  expect_frame(frame, {1, 2, 4, 6});
  // Asked for every page: the side is put and the rectangle read once.
  EXPECT_EQ(control.PutsOf(kScanSideMode), (std::vector<double>{zscan::kSideBack}));
  for (const DispatchId id : {kDevicePickingLeft, kDevicePickingTop, kDevicePickingWidth, kDevicePickingHeight}) {
    EXPECT_EQ(control.gets[id], 1) << id;
  }

  FakeControl target;
  // The frame read above is written back as a corner and a size: width 4 - 1, height 6 - 2. The
  // side goes first, then the switch for the rectangle, then top before left.
  WritePickingRect(&target, &frame, zscan::kSideFront);
  const std::pair<DispatchId, double> order[] = {{kScanSideMode, 0},  {kDevicePickingRect, 1},  {kDevicePickingTop, 2},
                                                 {kDevicePickingLeft, 1}, {kDevicePickingWidth, 3},
                                                 {kDevicePickingHeight, 4}};
  // A wrong count must end the test here, because the loop below indexes the recorded puts.
  ASSERT_EQ(target.puts.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(target.puts[i].id, order[i].first) << i;
    EXPECT_DOUBLE_EQ(target.puts[i].values[0], order[i].second) << i;
  }
  // An all-zero rectangle is the page.
  FakeControl zero;
  zero[kScanSizeWidth] = 8.5;
  zero[kScanSizeLength] = 11;
  ScanControl zero_scan(zero);
  // The frame still holds the rectangle 1, 2, 4, 6 from above, so stale edges would show.
  EXPECT_EQ(CurrentFrameInCurrentUnit(zero_scan, zscan::kSideFront, frame, 300), TWUN_INCHES);
  expect_frame(frame, {0, 0, 8.5, 11});
}

// A page's layout reads the unit properties once and uses them for the unit
// and for the page size's measure: one call each for ScanSizePixels and Unit.
TEST(Bridge, CurrentFrameInTheCurrentUnitReadsTheUnitOnce) {
  struct Case {
    const char* name;
    bool pixels;
    LONG unit;  // the control's
    double rect[4];  // picking left, top, width, height
    double width, length;  // page size
    TW_UINT16 want_unit;
    Frame want;
  };
  // In pixels the Unit value of 1 has no say, and 2550.7 becomes 2550. In the unknown unit 8.5 is
  // measured as inches and reported as 8.5 * 2.54 = 21.59 cm. In the last row the right edge is (1
  // + 1) in * 300 dpi = 600.
  const Case cases[] = {
      {"page in inches", false, 0, {0, 0, 0, 0}, 8.5, 11, TWUN_INCHES, {0, 0, 8.5, 11}},
      {"page in centimetres", false, 1, {0, 0, 0, 0}, 21.59, 27.94, TWUN_CENTIMETERS, {0, 0, 21.59, 27.94}},
      {"page in pixels", true, 1, {0, 0, 0, 0}, 2550.7, 3300, TWUN_PIXELS, {0, 0, 2550, 3300}},
      // Unit 2 is no known unit: centimetres for TWAIN, inches as a measure.
      {"page in an unknown unit", false, 2, {0, 0, 0, 0}, 8.5, 11, TWUN_CENTIMETERS, {0, 0, 21.59, 27.94}},
      {"rectangle in inches", false, 0, {1, 2, 3, 4}, 8.5, 11, TWUN_INCHES, {1, 2, 4, 6}},
      {"rectangle in centimetres as inches", false, 1, {2.54, 5.08, 2.54, 2.54}, 0, 0, TWUN_CENTIMETERS,
       {2.54, 5.08, 5.08, 7.62}},
      // The rectangle in inches (Unit, read for it alone), the frame in
      // pixels as the page size is.
      {"rectangle in inches, page in pixels", true, 0, {1, 1, 1, 1}, 0, 0, TWUN_PIXELS, {300, 300, 600, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeControl once;
    once[kScanSizePixels] = c.pixels;
    once[kUnit] = c.unit;
    once[kDevicePickingLeft] = c.rect[0];
    once[kDevicePickingTop] = c.rect[1];
    once[kDevicePickingWidth] = c.rect[2];
    once[kDevicePickingHeight] = c.rect[3];
    once[kScanSizeWidth] = c.width;
    once[kScanSizeLength] = c.length;
    ScanControl once_scan(once);
    TW_FRAME once_frame{};
    EXPECT_EQ(CurrentFrameInCurrentUnit(once_scan, zscan::kSideBack, once_frame, 300), c.want_unit);
    expect_frame(once_frame, c.want);
    EXPECT_EQ(once.gets[kScanSizePixels], 1);
    // The width is enough to tell the rows apart here, as the rows with a rectangle have a width
    // above 0.
    const bool rectangle = c.rect[2] != 0;
    // A page in pixels without a rectangle does not need Unit, so it is not read at all; the other
    // rows read it once.
    EXPECT_EQ(once.gets[kUnit], c.pixels && !rectangle ? 0 : 1);
    EXPECT_EQ(once.PutsOf(kScanSideMode), (std::vector<double>{zscan::kSideBack}));
  }
}

TEST(Bridge, PickingWriteStopsQuietlyAtAFailure) {
  FakeControl control;
  // Top is put before left, so the failure falls in the middle of the sequence: top has arrived,
  // while width and height are not tried.
  control.failing_puts = {kDevicePickingLeft};
  TW_FRAME frame{{1, 0}, {2, 0}, {4, 0}, {6, 0}};
  WritePickingRect(&control, &frame, zscan::kSideFront);
  EXPECT_EQ(control.PutsOf(kDevicePickingTop).size(), 1u);
  EXPECT_TRUE(control.PutsOf(kDevicePickingWidth).empty()) << "the puts after the failure are not made";
  // A missing control or a missing frame makes the call do nothing. These two lines pass by
  // returning.
  WritePickingRect(nullptr, &frame, 0);
  WritePickingRect(&control, nullptr, 0);
}

TEST(Bridge, UnitsAppliedAndRead) {
  struct Case {
    TW_UINT16 unit;
    bool applied;
    double size_pixels, picking_pixels, control_unit;  // -1: not put
  };
  // Pixels set both pixel switches and leave Unit as it was; inches and centimetres clear both
  // switches and then name the unit. A refused unit leaves the three properties untouched.
  const Case cases[] = {{TWUN_INCHES, true, 0, 0, 0},
                        {TWUN_CENTIMETERS, true, 0, 0, 1},
                        {TWUN_PIXELS, true, 1, 1, -1},
                        {TWUN_POINTS, false, -1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    FakeControl control;
    ScanControl scan(control);
    EXPECT_EQ(ApplyTwainUnit(scan, c.unit), c.applied);
    const std::pair<DispatchId, double> puts[] = {
        {kScanSizePixels, c.size_pixels}, {kDevicePickingPixels, c.picking_pixels}, {kUnit, c.control_unit}};
    for (const auto& [id, want] : puts) {
      const std::vector<double> made = control.PutsOf(id);
      if (want < 0) {
        EXPECT_TRUE(made.empty()) << id;
      } else {
        ASSERT_EQ(made.size(), 1u) << id;
        EXPECT_EQ(made[0], want) << id;
      }
    }
    // Reads the unit back through the same control, so the two directions have to agree. A refused
    // unit is left out, since nothing was put for it.
    if (c.applied) {
      EXPECT_EQ(CurrentTwainUnit(scan), c.unit);
    }
  }
}

TEST(Bridge, SideAtOpenIsTheBackOnlyWhenAllFiveAreOn) {
  const DispatchId five[] = {kDevicePickingRect, kScanDuplexCap, kScanDuplex, kScanBackCap, kScanBack};
  // The pass with -1 switches nothing off and expects the back; the five others switch off one
  // property at a time and expect the front.
  for (int off = -1; off < 5; ++off) {
    FakeControl control;
    for (int i = 0; i < 5; ++i) control[five[i]] = i == off ? 0 : 1;
    ScanControl scan(control);
    SetSideAtOpen(scan);
    // The last side put is the one that counts, so an earlier put by SetSideAtOpen would not fail
    // the test.
    EXPECT_EQ(control.PutsOf(kScanSideMode).back(), off < 0 ? zscan::kSideBack : zscan::kSideFront) << off;
  }
}

}  // namespace
}  // namespace corestest
