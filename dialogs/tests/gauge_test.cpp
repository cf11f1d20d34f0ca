// The gauge: its messages, and its painting, held against golden pictures
// (set ZV_UPDATE_GOLDEN=1 to write them again after a deliberate change).

#include <cstdlib>
#include <string>

#include "helpers_fixture.h"
#include "png_pages.h"

namespace zdtest {
namespace {

// Creates gauge windows, drives them with messages and checks the values they answer and the
// pixels they paint. The window class is registered before each test, gauge() notes its windows in
// made_ for TearDown to destroy, and render() paints one into a picture that is also saved as a
// PNG. Tests probe single pixels, count colours or hand the picture to golden() for a full
// comparison. The expected positions rest on a frame one pixel wide and on the default range and
// colours where a test sets none.
constexpr COLORREF kFill = 0xFF0000;
// COLORREF keeps blue in the highest of its three bytes, so kFill is blue. White and black read
// the same in either order.
constexpr COLORREF kBackground = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

class Gauge : public testing::Test {
 protected:
  // A failed assertion here skips the test body, which could not create a gauge without the class.
  void SetUp() override { ASSERT_EQ(ZDGaugeClassRegister(program()), 0); }
  void TearDown() override {
    for (HWND g : made_) DestroyWindow(g);
  }

  // A popup without border or caption, so the painted area has exactly the size asked for and
  // pixel positions can be worked out from it.
  HWND gauge(int width, int height) {
    HWND g = CreateWindowExA(0, ZD_GAUGE_CLASS, "", WS_POPUP | WS_VISIBLE, 100, 100, width, height, 0, 0, program(),
                             nullptr);
    EXPECT_NE(g, 0u);
    made_.push_back(g);
    return g;
  }

  static zwin::ui::Picture render(HWND g, const std::string& name) {
    zwin::ui::Picture p;
    EXPECT_TRUE(zwin::ui::render_window(g, &p));
    zwin::ui::save_png(p, ztest::picture_dir() + "/" + name + ".png");
    return p;
  }

  // The picture must equal its golden picture pixel for pixel.
  static void golden(const zwin::ui::Picture& p, const std::string& name) {
    const std::string path = std::string(ZV_GOLDEN_DIR) + "/" + name + ".png";
    // In this mode the picture is written first and then compared with itself, so the comparison
    // cannot show a change. Look at the new picture instead.
    if (std::getenv("ZV_UPDATE_GOLDEN") != nullptr) {
      ASSERT_TRUE(zwin::ui::save_png(p, path));
    }
    zwin::ui::Picture expected;
    ASSERT_TRUE(spooltest::read_png(path, &expected)) << path;
    // Size mismatches stop here with the two numbers, before the less telling comparison of all
    // bytes.
    ASSERT_EQ(p.width, expected.width);
    ASSERT_EQ(p.height, expected.height);
    EXPECT_TRUE(p.bgr == expected.bgr) << name << " differs from its golden picture";
  }

  // How many pixels of a column band hold the colour.
  static int count(const zwin::ui::Picture& p, int x0, int x1, COLORREF c) {
    // Column x1 is not included, so neighbouring bands do not overlap. The rows cover the full
    // height, frame included.
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = x0; x < x1; ++x) n += p.pixel(x, y) == c;
    }
    return n;
  }

  std::vector<HWND> made_;
};

TEST_F(Gauge, HalfwayFillsHalfAndShowsThePositionInBothColours) {
  HWND g = gauge(200, 24);
  SendMessageA(g, ZVG_SETRANGE, 50, 0);
  SendMessageA(g, ZVG_SETPOS, 25, 0);
  const zwin::ui::Picture p = render(g, "gauge_half");
  golden(p, "gauge_half");
  EXPECT_EQ(p.pixel(0, 0), kBlack) << "the frame";
  EXPECT_EQ(p.pixel(5, 12), kFill);
  EXPECT_EQ(p.pixel(194, 12), kBackground);
  // The inner 198 pixels split at 99: the label "25%" straddles the split,
  // in background colour on the fill and in fill colour on the background.
  EXPECT_GT(count(p, 80, 100, kBackground), 0);
  EXPECT_GT(count(p, 100, 120, kFill), 0);
  // The frame takes column 0 and the fill gets 198 x 25 / 50 = 99 columns, numbers 1 to 99. Column
  // 100 is the first empty one.
  EXPECT_EQ(p.pixel(99, 2), kFill);
  EXPECT_EQ(p.pixel(100, 2), kBackground);
}

TEST_F(Gauge, PastTheRangeFillsWhollyAndShowsTheRange) {
  HWND g = gauge(200, 24);
  SendMessageA(g, ZVG_SETRANGE, 50, 0);
  SendMessageA(g, ZVG_SETPOS, 80, 0);
  const zwin::ui::Picture p = render(g, "gauge_over");
  golden(p, "gauge_over");
  EXPECT_EQ(p.pixel(194, 12), kFill);
  // Without the frame 200 x 24 leaves 198 x 22 pixels. The two counts add up to that only if no
  // third colour, such as a smoothed label edge, was painted.
  EXPECT_EQ(count(p, 1, 199, kFill) + count(p, 1, 199, kBackground), 198 * 22) << "only the two colours inside";
  // The range limits the painting, not the stored value: 80 of 50 paints full and still reads back
  // as 80.
  EXPECT_EQ(SendMessageA(g, ZVG_GETPOS, 0, 0), 80) << "the position is kept as set";

  // The default range 100 makes the label a percentage.
  SendMessageA(g, ZVG_SETRANGE, 100, 0);
  SendMessageA(g, ZVG_SETPOS, 40, 0);
  golden(render(g, "gauge_40_percent"), "gauge_40_percent");
}

TEST_F(Gauge, FillsFromTheChosenSide) {
  struct Case {
    WPARAM direction;
    int width, height;
    POINT filled, empty;
  };
  // The probes lie near the two ends and close to an edge, away from the label in the middle.
  // Upright gauges swap width and height, so their probes differ in y.
  const Case cases[] = {
      {ZVG_FILL_LEFT, 100, 20, {10, 3}, {90, 3}},
      {ZVG_FILL_RIGHT, 100, 20, {90, 3}, {10, 3}},
      {ZVG_FILL_BOTTOM, 20, 100, {3, 90}, {3, 10}},
      {ZVG_FILL_TOP, 20, 100, {3, 10}, {3, 90}},
  };
  for (const Case& c : cases) {
    HWND g = gauge(c.width, c.height);
    SendMessageA(g, ZVG_SETORIENT, c.direction, 0);
    // The range is left at its default of 100, so 50 fills half.
    SendMessageA(g, ZVG_SETPOS, 50, 0);
    const zwin::ui::Picture p = render(g, "gauge_direction_" + std::to_string(c.direction));
    EXPECT_EQ(p.pixel(c.filled.x, c.filled.y), kFill) << c.direction;
    EXPECT_EQ(p.pixel(c.empty.x, c.empty.y), kBackground) << c.direction;
    EXPECT_EQ(SendMessageA(g, ZVG_GETORIENT, 0, 0), static_cast<LRESULT>(c.direction));
  }
}

TEST_F(Gauge, AWideGaugeWithALargeRangeFillsRight) {
  // 500 of 1000 on 598 inner pixels: the product is far beyond 16 bits.
  HWND g = gauge(600, 20);
  // 500 x 598 is 299000, while 16 bits end at 65535. Half of the inner width is 299 columns, so
  // 290 is filled and 310 is empty.
  SendMessageA(g, ZVG_SETRANGE, 1000, 0);
  SendMessageA(g, ZVG_SETPOS, 500, 0);
  const zwin::ui::Picture p = render(g, "gauge_wide");
  EXPECT_EQ(p.pixel(290, 3), kFill);
  EXPECT_EQ(p.pixel(310, 3), kBackground);
}

TEST_F(Gauge, MessagesKeepTheirValuesAndColourGettersAnswerCrosswise) {
  HWND g = gauge(100, 20);
  EXPECT_EQ(SendMessageA(g, ZVG_GETRANGE, 0, 0), 100);
  EXPECT_EQ(SendMessageA(g, ZVG_GETPOS, 0, 0), 0);
  SendMessageA(g, ZVG_SETPOS, 10, 0);
  // Adds to the position instead of replacing it: 10 + 5 = 15.
  SendMessageA(g, ZVG_DELTAPOS, 5, 0);
  EXPECT_EQ(SendMessageA(g, ZVG_GETPOS, 0, 0), 15);
  SendMessageA(g, ZVG_SETEXTRA1, 7, 0);
  SendMessageA(g, ZVG_SETEXTRA2, 9, 0);
  EXPECT_EQ(SendMessageA(g, ZVG_GETEXTRA1, 0, 0), 7);
  EXPECT_EQ(SendMessageA(g, ZVG_GETEXTRA2, 0, 0), 9);

  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(g, ZVG_GETFILLCOLOR, 0, 0)), kFill);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(g, ZVG_GETBKCOLOR, 0, 0)), kBackground);
  // Colours travel in lParam, unlike the range and position, which go in wParam.
  SendMessageA(g, ZVG_SETFILLCOLOR, 0, RGB(0, 128, 0));
  SendMessageA(g, ZVG_SETBKCOLOR, 0, RGB(255, 255, 0));
  // Raw message numbers pin the numbering itself: 9 answers the fill colour and 7 the background.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(g, WM_USER + 9, 0, 0)), RGB(0, 128, 0));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(g, WM_USER + 7, 0, 0)), RGB(255, 255, 0));

  EXPECT_EQ(SendMessageA(g, WM_GETFONT, 0, 0), 0) << "the stock font";
  HFONT font = CreateFontA(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SendMessageA(g, WM_SETFONT, font, TRUE);
  EXPECT_EQ(static_cast<HFONT>(SendMessageA(g, WM_GETFONT, 0, 0)), font);
  render(g, "gauge_colours_and_font");
  // The test owns the font. The gauge is put back on the stock font first, so it does not keep a
  // handle that is about to be deleted.
  SendMessageA(g, WM_SETFONT, 0, FALSE);
  EXPECT_EQ(SendMessageA(g, WM_GETFONT, 0, 0), 0);
  DeleteObject(font);
}

TEST_F(Gauge, SettingThePositionPaintsAtOnce) {
  HWND g = gauge(100, 20);
  // Clears what creating the window left to paint, so an update area found below could only come
  // from setting the position.
  ui::settle();
  SendMessageA(g, ZVG_SETPOS, 30, 0);
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(g, &pending, FALSE)) << "nothing waits for the message loop";
}

}  // namespace
}  // namespace zdtest
