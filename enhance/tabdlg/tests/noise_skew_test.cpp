// The Noise and Skew pages on the window alone: what each filter click,
// slider notice, rotor press and drag and fine-slider move sends, and the
// angle the caption shows.

#include <string>
#include <vector>

#include "module_routines.h"
#include "tabdlg_pictures.h"
#include "win/testing.h"
#include "window_fixture.h"

using namespace tabdlgtest;
namespace za = zwin::automation;
using zwin::forms::vbLeftButton;

namespace {

class NoisePage : public WindowTest {
 protected:
  void TearDown() override {
    zwin_test_clock_release();
    WindowTest::TearDown();
  }
  void advance(DWORD milliseconds) {
    zwin_test_clock_advance(milliseconds);
    za::settle();
  }
};

class SkewPage : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(zwin::forms::twips_per_pixel_x(), 15);
    osprey::TabDlgWindow& d = on_page(3);
    ASSERT_EQ(d.ctrSkewRotate.Width(), 4776);
    ASSERT_EQ(d.ctrSkewRotate.Height(), 2865);
  }
  void TearDown() override {
    osprey::g_sDecimalSep = ".";
    WindowTest::TearDown();
  }
  osprey::TabDlgWindow& d() { return *dialog_; }
  std::string angle() { return d().lblLargeAngleDeskew.Caption(); }
  void press(int x, int y) { d().ctrSkewRotate.OnMouseDown(vbLeftButton, 0, x, y); }
  void move(int x, int y) { d().ctrSkewRotate.OnMouseMove(vbLeftButton, 0, x, y); }
  // The bar's end, relative to its start.
  std::pair<int, int> bar() {
    const auto& l = d().lineSkewRotate;
    return {l.X2() - l.X1(), l.Y2() - l.Y1()};
  }
};

}  // namespace

TEST_F(NoisePage, AFilterClickSendsOnlyANewChoice) {
  osprey::TabDlgWindow& d = on_page(2);
  for (const char* item : {"None", "Descreening", "Image smoothing", "Image cleanup"}) d.cboEnhancementFilters.AddItem(item);
  d.cboEnhancementFilters.SetListIndex(0);
  d.ResetOldSettings();
  owner_.calls.clear();
  ASSERT_TRUE(za::select(d.cboEnhancementFilters.hwnd(), "None"));
  EXPECT_TRUE(owner_.calls.empty()) << "the entry already chosen";
  ASSERT_TRUE(za::select(d.cboEnhancementFilters.hwnd(), "Image cleanup"));
  EXPECT_EQ(owner_.calls, (std::vector<Call>{{2, 100}}));
  EXPECT_EQ(d.nLastFilter, 3);
}

TEST_F(NoisePage, ErosionNoticesWithinTheDelaySendOnce) {
  osprey::TabDlgWindow& d = on_page(2);
  zwin_test_clock_set(100000);
  d.sliderErosionDialation.SetValue(6);
  d.sliderErosionDialation.OnScroll();
  advance(30);
  d.sliderErosionDialation.SetValue(7);
  d.sliderErosionDialation.OnScroll();
  advance(30);
  EXPECT_TRUE(owner_.calls.empty()) << "the second notice put the send off";
  advance(30);
  EXPECT_EQ(owner_.calls, (std::vector<Call>{{2, 100}}));
  EXPECT_EQ(d.nLastErosion, 7);
  // The same value again sends nothing.
  d.sliderErosionDialation.OnScroll();
  advance(60);
  EXPECT_EQ(owner_.calls.size(), 1u);
}

TEST_F(NoisePage, TheSpeckleSliderSendsEachNewValue) {
  osprey::TabDlgWindow& d = on_page(2);
  struct Step {
    int value;
    size_t sends;
  } steps[] = {{3, 1}, {3, 1}, {4, 2}, {0, 3}};
  for (const Step& s : steps) {
    d.sliderSpeckleRemoval.SetValue(s.value);
    d.sliderSpeckleRemoval.OnScroll();
    EXPECT_EQ(owner_.calls.size(), s.sends) << s.value;
  }
  EXPECT_EQ(owner_.calls.back(), (Call{2, 100}));
}

TEST_F(NoisePage, APressOnASliderSendsItsValueAfterTheDelay) {
  osprey::TabDlgWindow& d = on_page(2);
  zwin_test_clock_set(200000);
  struct Case {
    zwin::forms::Slider* slider;
    int value;  // at the press: the right end
  } cases[] = {{&d.sliderSpeckleRemoval, 32}, {&d.sliderErosionDialation, 9}};
  for (const Case& c : cases) {
    owner_.calls.clear();
    const HWND track = c.slider->hwnd();
    RECT r{};
    GetClientRect(track, &r);
    za::mouse_down(track, POINT{r.right - 1, r.bottom / 2});
    EXPECT_EQ(c.slider->Value(), c.value) << c.slider->Name();
    EXPECT_TRUE(owner_.calls.empty()) << c.slider->Name();
    advance(60);
    za::mouse_up(track, POINT{r.right - 1, r.bottom / 2});
    EXPECT_EQ(owner_.calls, (std::vector<Call>{{2, 100}})) << c.slider->Name();
  }
  EXPECT_EQ(d.nLastSpeckle, 32);
  EXPECT_EQ(d.nLastErosion, 9);
}

TEST_F(SkewPage, PressesSnapToTheAxes) {
  // The rotor's centre is (2388, 1432); 4 pixels are 60 twips.
  struct Case {
    int x, y;
    const char* angle;
    std::pair<int, int> bar;
  } cases[] = {
      {2440, 2800, "180.00", {0, 1400}},   {2388, 300, "0.00", {0, -1400}},    // on the vertical axis
      {2430, 1425, "0.00", {0, -1400}},    {2340, 1480, "180.00", {0, 1400}},  // on both axes: the vertical wins
      {4500, 1480, "90.00", {1400, 0}},    {300, 1380, "270.00", {-1400, 0}},  // on the horizontal axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    owner_.calls.clear();
    press(c.x, c.y);
    EXPECT_EQ(angle(), c.angle);
    EXPECT_EQ(bar(), c.bar);
    EXPECT_TRUE(d().bRotorSnapped);
    EXPECT_EQ(owner_.calls, (std::vector<Call>{{3, 100}}));
    // The first move after a snap leaves the bar; the next one drags it.
    move(3000, 500);
    EXPECT_EQ(angle(), c.angle);
    move(3388, 432);
    EXPECT_EQ(angle(), "45.00");
    d().ctrSkewRotate.OnMouseUp(vbLeftButton, 0, 3388, 432);
  }
}

TEST_F(SkewPage, DragsGiveTheAngleClockwiseFromUp) {
  press(3000, 300);  // off both axes: a drag step
  EXPECT_FALSE(d().bRotorSnapped);
  struct Case {
    int x, y;
    const char* angle;
    std::pair<int, int> bar;
  } cases[] = {
      {3000, 1432, "90.00", {1400, 0}},  {1000, 1432, "270.00", {-1400, 0}},  // along the horizontal
      {2388, 500, "0.00", {0, -1400}},   {2388, 2500, "180.00", {0, 1400}},   // straight up and down
      {2988, 832, "45.00", {990, -990}}, {1788, 2032, "225.00", {-990, 990}},
      {2988, 2032, "135.00", {990, 990}}, {1788, 832, "315.00", {-990, -990}},
      // The end rounds onto the vertical above the centre while the pointer
      // is just right of it: the angle stays below 360.
      {2389, -1568, "0.01", {0, -1400}},
      // Far out while the rotor holds the mouse, just below the horizontal:
      // the end rounds onto it, the angle keeps the pointer's quadrant.
      {2388 - 30000, 1442, "269.98", {-1400, 0}}, {2388 + 30000, 1442, "90.01", {1400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    move(c.x, c.y);
    EXPECT_EQ(angle(), c.angle);
    EXPECT_EQ(bar(), c.bar);
    EXPECT_GE(d().fCoarseAngle, 0.0f);
    EXPECT_LT(d().fCoarseAngle, 360.0f);
  }
  // Each new angle was sent once, at full scale without the fast preview.
  EXPECT_EQ(owner_.calls.size(), std::size(cases) + 1);
  for (const Call& c : owner_.calls) EXPECT_EQ(c, (Call{3, 100}));
}

TEST_F(SkewPage, TheCaptionUsesTheLocalesSeparator) {
  osprey::g_sDecimalSep = ",";
  press(3000, 300);
  move(2988, 832);
  EXPECT_EQ(angle(), "45,00");
}

TEST_F(SkewPage, TheFineSliderTrimsTheRotorsAngle) {
  press(2388, 300);  // 0.00
  d().sliderSmallAngleDeskew.SetValue(-1);
  d().sliderSmallAngleDeskew.OnScroll();
  EXPECT_EQ(angle(), "359.99");
  EXPECT_FLOAT_EQ(d().fCoarseAngle, 0.0f) << "the trim leaves the rotor's angle";
  d().sliderSmallAngleDeskew.SetValue(25);
  d().sliderSmallAngleDeskew.OnScroll();
  EXPECT_EQ(angle(), "0.25");
  EXPECT_EQ(owner_.calls, (std::vector<Call>{{3, 100}, {3, 100}}));
  // A new angle on the rotor puts the trim back to 0.
  press(4500, 1480);
  EXPECT_EQ(angle(), "90.00");
  EXPECT_EQ(d().sliderSmallAngleDeskew.Value(), 0);
}

TEST_F(SkewPage, FastRefreshPreviewsTheDragAtHalfScale) {
  d().chkEnableFastRefresh.SetValue(1);
  owner_.calls.clear();
  press(3000, 300);
  move(2988, 832);
  d().ctrSkewRotate.OnMouseUp(vbLeftButton, 0, 2988, 832);
  EXPECT_EQ(owner_.calls, (std::vector<Call>{{3, 100}, {3, 50}, {3, 100}}));
}

TEST_F(SkewPage, TheBarIsDrawnFromTheCaption) {
  d().lblLargeAngleDeskew.SetCaption("30.00");
  d().DrawSkewBar();
  // 1400 sin 30 degrees across (700 to the nearest twip), 1400 cos 30 up, rounded.
  EXPECT_EQ(bar(), (std::pair<int, int>{700, -1212}));
  const auto& l = d().lineSkewRotate;
  EXPECT_EQ(l.X1(), 2388);
  EXPECT_EQ(l.Y1(), 1432);
}

// The hidden image holds the pointer's picture: its outline black, its
// arrow white, the rest the dialog's face.
TEST_F(SkewPage, TheImageHoldsThePictureOfTheRotorsPointer) {
  const auto& image = d().ImageSkewPointer;
  EXPECT_FALSE(image.Visible());
  ASSERT_NE(image.Picture(), 0u);
  BITMAP shape{};
  GetObjectA(image.Picture(), sizeof shape, &shape);
  EXPECT_EQ(shape.bmWidth, 32);
  EXPECT_EQ(shape.bmHeight, 32);
  HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, image.Picture());
  EXPECT_EQ(GetPixel(dc, 11, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 11, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, old);
  DeleteDC(dc);
}

TEST_F(SkewPage, ThePressShowsTheRotorsPointer) {
  const HWND rotor = d().ctrSkewRotate.hwnd();
  za::mouse_down(rotor, POINT{200, 30});
  EXPECT_EQ(d().ctrSkewRotate.MousePointer(), zwin::forms::vbCustom);
  EXPECT_EQ(GetCursor(), osprey::SkewPointerCursor());
  za::mouse_up(rotor, POINT{200, 30});
  EXPECT_EQ(d().ctrSkewRotate.MousePointer(), zwin::forms::vbDefault);
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
  EXPECT_FALSE(owner_.calls.empty()) << "the press on the rotor set an angle";
}
