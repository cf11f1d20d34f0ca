// The viewer window in this process, its view control being ZViewLib.ocx
// showing a page published as the hub does. The plug-in class is tested
// with the real hub (viewer_hub_test.cpp).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "published_page.h"
#include "test_files.h"
#include "viewer_plugin.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace za = zwin::automation;
using osprey::ViewerWindow;

using ospreytest::publish_page;

namespace {

// Points at the running test's boxes_ from SetUp to TearDown and is null in between, because the
// plain callback below cannot reach the fixture.
std::vector<std::string>* g_boxes = nullptr;
// Answers every message box at once with IDOK, so a test never waits for a click, and keeps the
// box as "caption: text" for later checks.
int record_box(const char* text, const char* caption, UINT, void*) {
  if (g_boxes != nullptr) g_boxes->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

// Each test gets a freshly registered control, a message box recorder and, through shown_window,
// its own page and window. The window belongs to the test body and is gone before TearDown, which
// matters because TearDown unloads the library that holds the control's code.
class Viewer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    library_ = LoadLibraryA(ZV_ZVIEWLIB);
    ASSERT_NE(library_, 0u);
    // Registering the library lets ViewerWindow create the control by its name "ZViewLib.ZView".
    // The cast goes through void* because compilers warn about a direct cast between unlike
    // function types.
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    g_boxes = &boxes_;
    zwin_test_message_box_policy(&record_box, nullptr);
  }
  void TearDown() override {
    zwin_test_message_box_policy(nullptr, nullptr);
    g_boxes = nullptr;
    // The handle is kept in the fixture rather than closed after publishing, so the page stays
    // available while the test refreshes the view.
    if (mapping_ != 0) CloseHandle(mapping_);
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  static SHORT scale_m(ViewerWindow& w) { return static_cast<SHORT>(w.ZView1.GetLong(osprey::kViewScaleM)); }
  static SHORT scale_n(ViewerWindow& w) { return static_cast<SHORT>(w.ZView1.GetLong(osprey::kViewScaleN)); }
  // A window showing the page, fitted, as after the first OnUpdate.
  std::unique_ptr<ViewerWindow> shown_window() {
    auto w = std::make_unique<ViewerWindow>("Test Viewer");
    w->Load();
    w->Move(0, 0, 9000, 7500);
    w->Show();
    // The page must be published before the refresh and the fit, since SimFitWindow reads back the
    // scale that the control worked out for it. The next three calls repeat what ShowImage does on
    // a first update.
    mapping_ = publish_page(2550, 3300);
    w->ZView1.PutShort(osprey::kViewPrivateScanHID, 0);
    w->ZView1.Call(osprey::kViewRefresh);
    w->SimFitWindow();
    return w;
  }
  HMODULE library_ = 0;
  HANDLE mapping_ = 0;
  std::vector<std::string> boxes_;
};

}  // namespace

TEST_F(Viewer, ZoomMenuClicksDragsAndTheFitItem) {
  auto w = shown_window();
  EXPECT_TRUE(w->mnuZoomFactor(9).Checked);
  EXPECT_FALSE(w->mnuZoomFactor(10).Visible);
  // Item 2 stands for 2/4, so the click writes M = 2 and N = 4 and stores the same pair as the
  // last known scale.
  w->mnuZoomFactor(2).Click();
  EXPECT_EQ(scale_m(*w), 2);
  EXPECT_EQ(scale_n(*w), 4);
  EXPECT_TRUE(w->mnuZoomFactor(2).Checked);
  EXPECT_FALSE(w->mnuZoomFactor(9).Checked);
  EXPECT_EQ(w->nScaleMultiplier, 1);
  // A click in the view without a drag keeps "50 %".
  const HWND view = w->ZView1.control_window();
  ASSERT_NE(view, 0u);
  // The release reaches ZView1_MouseUp, which finds 2/4 unchanged and returns before it clears the
  // check marks.
  za::click_at(view, POINT{100, 100});
  EXPECT_TRUE(w->mnuZoomFactor(2).Checked);
  // A zoom drag: no zoom item applies any more.
  za::drag(view, POINT{50, 50}, POINT{150, 120});
  for (int i : osprey::kZoomItems) EXPECT_FALSE(w->mnuZoomFactor(i).Checked) << i;
  // Cross-multiplying compares M/N with 2/4 without a division: an unchanged 2/4 would give 8 on
  // both sides.
  EXPECT_NE(scale_m(*w) * 4, scale_n(*w) * 2) << "the drag zoomed";
  za::double_click_at(view, POINT{100, 100});
  EXPECT_TRUE(w->mnuZoomFactor(9).Checked);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(Viewer, ResizeRefitsOnlyWithFitWindowAndNotWhenLow) {
  auto w = shown_window();
  const SHORT fitted_m = scale_m(*w), fitted_n = scale_n(*w);
  // The fit item is still checked here, so Form_Resize fits the page again and the ratio must
  // change.
  w->Move(0, 0, 6000, 4500);
  EXPECT_NE(static_cast<double>(scale_m(*w)) / scale_n(*w), static_cast<double>(fitted_m) / fitted_n)
      << "a smaller window fits a smaller page";
  w->mnuZoomFactor(4).Click();
  w->Move(0, 0, 9000, 7500);
  EXPECT_EQ(scale_m(*w), 4);
  EXPECT_EQ(scale_n(*w), 4) << "a fixed zoom stays";
  const int view_height = w->ZView1.Height();
  w->Move(0, 0, 9000, 1245);
  EXPECT_EQ(w->ZView1.Height(), view_height) << "1245 twips or less: not laid out";
  w->Move(0, 0, 9000, 1260);
  EXPECT_NE(w->ZView1.Height(), view_height);
}

TEST_F(Viewer, AdjustScaleFactorKeepsTheShownSize) {
  auto w = shown_window();
  w->mnuZoomFactor(4).Click();
  // 100 / 50 gives a multiplier of 2, so M goes from 4 to 8. The later call with 100 divides by
  // that 2 and returns to 4.
  w->AdjustScaleFactor(50);
  EXPECT_EQ(scale_m(*w), 8) << "a half-scale preview shows twice as large";
  EXPECT_EQ(w->nScaleMultiplier, 2);
  w->AdjustScaleFactor(100);
  EXPECT_EQ(scale_m(*w), 4);
  EXPECT_EQ(w->nLastRefreshFactor, 100);
}

TEST_F(Viewer, TheCloseBoxMinimisesAndTheProgramCloses) {
  auto w = shown_window();
  // WM_CLOSE counts as the close box, so the unload is cancelled; the later Unload with vbFormCode
  // passes Form_QueryUnload untouched.
  SendMessageA(w->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(w->WindowState(), zwin::forms::vbMinimized);
  EXPECT_TRUE(w->Loaded());
  EXPECT_TRUE(w->Unload(zwin::forms::vbFormCode));
  EXPECT_FALSE(w->Loaded());
}
