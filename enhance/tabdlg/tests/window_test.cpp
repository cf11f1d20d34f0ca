// The correction dialog's window on its own, with an owner that records
// what the window calls: layout, page switching, help, activation, the
// decision buttons, the focus poll and the slider click rule.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module_routines.h"
#include "tabdlg_window.h"
#include "window_fixture.h"
#include "win/forms.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace za = zwin::automation;
using osprey::TabDlgWindow;
using tabdlgtest::Call;

namespace {

// Brings the loaded dialog of WindowTest together with a timed message pump, and takes back the
// help state that the tests leave behind.
class Window : public tabdlgtest::WindowTest {
 protected:
  void TearDown() override {
    // The help file and the recorded help calls are not part of the dialog and outlive it. Left
    // set, they would be seen by the next test.
    zwin::forms::App::HelpFile.clear();
    za::clear_help_calls();
    WindowTest::TearDown();
  }
  void pump(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    MSG msg;
    // Dispatches whatever is queued, then sleeps 5 ms so that the wait does not spin, until the
    // time is up.
    while (GetTickCount() < until) {
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(5);
    }
  }
};

}  // namespace

TEST_F(Window, LoadsItsCaptionSizeAndPlace) {
  TabDlgWindow& d = *dialog_;
  EXPECT_EQ(d.Caption(), "Clearvane Interactive Properties");
  // One pixel in twips is the tolerance, because a window is placed in whole pixels: at 15 twips
  // to the pixel, 5810 is 387.33 pixels and cannot be met exactly.
  const int px = zwin::forms::twips_per_pixel_x();
  EXPECT_NEAR(d.Width(), 5810, px);
  EXPECT_NEAR(d.Height(), d.StatusBar.Height() + 6737, px);
  // The right edge stands 50 twips in from the right side of the screen.
  EXPECT_NEAR(d.Left(), zwin::forms::screen_width_twips() - 5810 - 50, px);
  EXPECT_EQ(d.cmdStop.Caption(), "&Abort");
  // The page frames share one place and size, so the visible one covers the spot of the others; on
  // loading that is frame 1.
  for (int index : osprey::kPageFrames) {
    const zwin::forms::Frame& f = d.frameProperties(index);
    EXPECT_EQ(f.Left(), 195) << index;
    EXPECT_EQ(f.Top(), 450) << index;
    EXPECT_EQ(f.Width(), 5295) << index;
    EXPECT_EQ(f.Height(), 5300) << index;
    EXPECT_EQ(f.Visible(), index == 1) << index;
  }
  EXPECT_EQ(d.nCurrentFrame, 1);
  EXPECT_EQ(d.nRescanScale, 100);
  EXPECT_EQ(d.tabdlgProperties.TabCount(), 7);
  EXPECT_EQ(d.tabdlgProperties.TabCaption(6), "Anal&ysis");
  EXPECT_FALSE(d.cmdRetry.Enabled());
  EXPECT_TRUE(d.cmdCancel.Cancel);
}

TEST_F(Window, TabsSwitchPagesWithTheirHelpContexts) {
  TabDlgWindow& d = *dialog_;
  zwin::forms::App::HelpFile = "CVNHelp.hlp";
  d.Show();
  // The tab on show: nothing changes.
  d.tabdlgProperties.SetSelectedItem(1);
  EXPECT_EQ(d.nCurrentFrame, 1);
  EXPECT_TRUE(d.frameProperties(1).Visible());
  struct Case {
    int tab, frame;
    // Tabs 1 to 6 show the frame of their own number, tab 7 the frame in g_nAboutFrame, which the
    // fixture sets to 100. Each row must name another page than the one before it, or the check
    // that the earlier frame is hidden would fail.
    long help;
  } cases[] = {{2, 2, 2000}, {3, 3, 3000}, {4, 4, 4000}, {5, 5, 5000}, {6, 6, 6000}, {7, 100, 7000}, {1, 1, 1000}};
  for (const Case& c : cases) {
    const int before = d.nCurrentFrame;
    d.tabdlgProperties.SetSelectedItem(c.tab);
    EXPECT_EQ(d.nCurrentFrame, c.frame) << c.tab;
    EXPECT_TRUE(d.frameProperties(c.frame).Visible()) << c.tab;
    EXPECT_FALSE(d.frameProperties(before).Visible()) << c.tab;
    EXPECT_EQ(d.tabdlgProperties.HelpContextID, c.help);
    // Emptied for each row, so that the count of one below belongs to this key press.
    za::clear_help_calls();
    ASSERT_TRUE(d.tabdlgProperties.SetFocus());
    za::press_key(VK_F1);
    const auto calls = za::help_calls();
    ASSERT_EQ(calls.size(), 1u) << c.tab;
    EXPECT_EQ(calls[0].file, "CVNHelp.hlp");
    EXPECT_EQ(calls[0].data, static_cast<ULONG_PTR>(c.help)) << c.tab;
  }
  // The About tab shows the edition's frame; on show, clicking it again changes nothing.
  osprey::g_nAboutFrame = 103;
  // The last row went back to page 1, so this is a real switch and picks up the number just
  // changed from 100 to 103.
  d.tabdlgProperties.SetSelectedItem(7);
  EXPECT_EQ(d.nCurrentFrame, 103);
  d.tabdlgProperties.SetSelectedItem(7);
  EXPECT_EQ(d.nCurrentFrame, 103);
  EXPECT_TRUE(d.frameProperties(103).Visible());
  EXPECT_FALSE(d.frameProperties(100).Visible());
}

// Each decision ends in a negative group: -5 Rescan, -1 Apply Page, -3 Apply Batch, -2 Ignore, -4
// Abort. The groups sent before it depend on the page: Apply Page sends 1 at scale 100 and then 5
// from tab 1, but only 5 from tab 2. A scale of -1 means that no setting was passed.
TEST_F(Window, DecisionButtonsSendTheirCallsAndHide) {
  TabDlgWindow& d = *dialog_;
  struct Case {
    const char* what;
    int tab;
    zwin::forms::CommandButton* button;
    std::vector<Call> calls;
  } cases[] = {
      {"Rescan", 1, &d.cmdRetry, {{-5, -1}}},
      {"Apply Page on Clarity", 1, &d.cmdOK, {{1, 100}, {5, -1}, {-1, -1}}},
      {"Apply Page on Noise", 2, &d.cmdOK, {{5, -1}, {-1, -1}}},
      {"Apply Batch", 3, &d.cmdApply, {{1, 100}, {3, 100}, {-3, -1}}},
      {"Ignore", 1, &d.cmdCancel, {{-2, -1}}},
      {"Abort", 1, &d.cmdStop, {{-4, -1}}},
  };
  for (const Case& c : cases) {
    d.tabdlgProperties.SetSelectedItem(c.tab);
    d.Show();
    // Cleared after the page switch and the showing, so that only calls made by the click are
    // compared.
    owner_.calls.clear();
    // Rescan is disabled when the dialog loads, and a disabled button would not take the click.
    c.button->SetEnabled(true);
    za::click(c.button->hwnd());
    EXPECT_EQ(owner_.calls, c.calls) << c.what;
    EXPECT_FALSE(d.Visible()) << c.what;
  }
  // The title bar has no close box, and a close asked otherwise does not
  // end a showing: only a decision does.
  EXPECT_FALSE(d.ControlBox());
  EXPECT_EQ(GetWindowLongA(d.hwnd(), GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  d.Show();
  owner_.calls.clear();
  SendMessageA(d.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(d.Visible());
  EXPECT_TRUE(d.Loaded());
  EXPECT_TRUE(owner_.calls.empty());
  // Escape presses Ignore.
  d.Show();
  owner_.calls.clear();
  // With the focus on Apply Page, the key has to reach Ignore through its Cancel property and not
  // through the focus.
  ASSERT_TRUE(d.cmdOK.SetFocus());
  za::press_key(VK_ESCAPE);
  EXPECT_EQ(owner_.calls, (std::vector<Call>{{-2, -1}}));
}

TEST_F(Window, FastRefreshSetsTheLiveScale) {
  TabDlgWindow& d = *dialog_;
  // Setting the value is enough to change the scale; no click is sent.
  d.chkEnableFastRefresh.SetValue(1);
  EXPECT_EQ(d.nRescanScale, 50);
  EXPECT_TRUE(d.bFastRefresh);
  d.chkEnableFastRefresh.SetValue(0);
  EXPECT_EQ(d.nRescanScale, 100);
  EXPECT_FALSE(d.bFastRefresh);
  EXPECT_TRUE(owner_.calls.empty()) << "the box sends nothing itself";
}

TEST_F(Window, TheFirstActivationMakesItAChildOfTheViewer) {
  TabDlgWindow& d = *dialog_;
  zwin::forms::Form viewer("Viewer", 9000, 7000);
  viewer.Show();
  owner_.viewer = &viewer;
  d.Show();
  // Called directly, so the result does not rest on the system activating the window.
  d.OnActivate();
  EXPECT_TRUE(d.bParented);
  EXPECT_EQ(GetAncestor(d.hwnd(), GA_PARENT), viewer.hwnd());
  EXPECT_NE(GetWindowLongA(d.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Taken out again, a second activation leaves it where it is.
  SetParent(d.hwnd(), 0);
  // The desktop is the parent after SetParent with none. The comparison with the viewer further
  // down proves that the window had really been moved out.
  const HWND desktop = GetAncestor(d.hwnd(), GA_PARENT);
  d.OnActivate();
  EXPECT_EQ(GetAncestor(d.hwnd(), GA_PARENT), desktop);
  EXPECT_NE(desktop, viewer.hwnd());
  d.Hide();
}

TEST_F(Window, TheFocusPollTakesTheFocusOnce) {
  TabDlgWindow& d = *dialog_;
  d.Show();
  owner_.force_focus = true;
  d.Timer2.SetEnabled(true);
  // Timer messages arrive only while the queue is served, so the test has to pump; 400 ms must be
  // long enough for a tick to clear the owner's flag and stop the timer.
  pump(400);
  EXPECT_FALSE(owner_.force_focus);
  EXPECT_FALSE(d.Timer2.Enabled());
  d.Hide();
}

TEST_F(Window, SliderClickValue) {
  TabDlgWindow& d = *dialog_;
  // The widths and results below hold at 15 twips to the pixel (96 dpi), so another scale stops
  // the test here.
  ASSERT_EQ(zwin::forms::twips_per_pixel_x(), 15);
  zwin::forms::Slider& erosion = d.sliderErosionDialation;  // 4875 twips wide, 1 to 9
  ASSERT_EQ(erosion.Width(), 4875);
  // The click place x is in twips, like the width: on the erosion slider 0 gives 1, the full 4875
  // gives 9, and 2437, about the middle, gives 5.
  struct Case {
    zwin::forms::Slider* slider;
    int x;
    int value;
  } cases[] = {
      {&erosion, 0, 1},    {&erosion, 4875, 9},           {&erosion, 2437, 5},
      {&d.sliderGamma, 0, -100}, {&d.sliderGamma, 20000, 100},  // clamped
      {&d.sliderSpeckleRemoval, 4875, 33},  // others are not clamped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TabDlgWindow::SliderClickValue(*c.slider, c.x), c.value) << c.slider->Name() << " " << c.x;
  }
  // Keeps the place and narrows the slider to 270 twips, the width at which nothing is left to
  // divide by; the function must then return its marker value.
  erosion.Move(erosion.Left(), erosion.Top(), 270);
  EXPECT_EQ(TabDlgWindow::SliderClickValue(erosion, 100), osprey::kNoSliderValue) << "a zero divisor";
}

TEST_F(Window, ResetOldSettingsAndTheSkewBar) {
  TabDlgWindow& d = *dialog_;
  d.sliderErosionDialation.SetValue(7);
  d.sliderSpeckleRemoval.SetValue(3);
  d.lblLargeAngleDeskew.SetCaption("90.00");
  // Takes what the controls show now as the last values: 7 and 3 from the sliders, and the angle
  // read as a number from the label's text.
  d.ResetOldSettings();
  EXPECT_EQ(d.nLastErosion, 7);
  EXPECT_EQ(d.nLastSpeckle, 3);
  EXPECT_FLOAT_EQ(d.fLastAngle, 90.0f);
  d.DrawSkewBar();
  // At 90 degrees the bar lies flat, with both ends at one height and 1400 apart.
  EXPECT_EQ(d.lineSkewRotate.X2() - d.lineSkewRotate.X1(), 1400);
  EXPECT_EQ(d.lineSkewRotate.Y2(), d.lineSkewRotate.Y1());
  d.EnableProfileButtons(true);
  EXPECT_TRUE(d.cmdLoadProfile.Enabled() && d.cmdSaveProfile.Enabled() && d.cmdRemoveProfile.Enabled());
  d.EnableProfileButtons(false);
  EXPECT_FALSE(d.cmdLoadProfile.Enabled() || d.cmdSaveProfile.Enabled() || d.cmdRemoveProfile.Enabled());
}
