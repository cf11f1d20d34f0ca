// The windows shown on a private X server: the screen shows exactly what
// the platform renders, and follows every change of place, size,
// visibility, title and life.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "processes.h"
#include "test_servers.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "xvfb.h"

using namespace uitest;
using namespace x11test;
namespace automation = zwin::automation;

namespace {

// Runs the platform against a private X server and looks at the result as a second X client. Tests
// change windows through the API, handle pending messages, sync the display, and then compare the
// X window's place, state, name and pixels with what the platform reports and renders. Setup needs
// the server first, then the display connection, then the viewer; teardown destroys the windows
// before it closes the display. The tests at the end do without the fixture and cover a server
// that is not there.
class OnXServer : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ok()) ZV_SERVER_MISSING("Xvfb could not start");
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    viewer_ = std::make_unique<Viewer>(server_.display());
  }
  void TearDown() override {
    for (HWND w : made_) {
      // A test may have destroyed the window itself, so the handle is checked first.
      if (IsWindow(w)) DestroyWindow(w);
    }
    zwin_display_close();
  }
  HWND top(const char* title, int w = 300, int h = 200) {
    HWND h_ = make_top(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, w, h);
    made_.push_back(h_);
    pump();
    return h_;
  }
  // `r` holds edges, not sizes: {10, 10, 150, 30} makes a control 140 wide and 20 high. Controls
  // are not put in made_, since they go with their parent.
  HWND control(HWND parent, const char* cls, const char* text, DWORD style, int id, RECT r) {
    HWND c = CreateWindowExA(0, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, static_cast<HMENU>(id), 0, nullptr);
    pump();
    return c;
  }
  // The X window of a platform window, found by its title.
  xcb_window_t shown(HWND window) {
    // Without the sync the viewer could look before the window or its newest title has reached the
    // server. The search is by title, so windows shown together need different ones.
    zwin_display_sync();
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    return viewer_->find(title);
  }
  // Waits for the screen to show what the window renders; the number of
  // pixels still differing.
  size_t screen_differs(HWND window, xcb_window_t x) {
    size_t diff = 0;
    // Drawing reaches the server with some delay, so a difference is only final after 200 tries 10
    // ms apart, about two seconds. The window is rendered anew for each try.
    for (int i = 0; i < 200; ++i) {
      zwin_display_sync();
      diff = differing_pixels(viewer_->image(x), rendered(window));
      if (diff == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return diff;
  }
  // Declared before viewer_ and so destroyed after it: the viewer goes while its server still
  // exists.
  Xvfb server_;
  std::unique_ptr<Viewer> viewer_;
  std::vector<HWND> made_;
};

TEST_F(OnXServer, TheScreenShowsWhatTheWindowRendersAlsoAfterAChange) {
  HWND w = top("Pixels", 320, 240);
  HWND check = control(w, WC_BUTTONA, "&Check me", BS_AUTOCHECKBOX | WS_TABSTOP, 10, RECT{10, 10, 150, 30});
  control(w, WC_EDITA, "some text", WS_BORDER | ES_AUTOHSCROLL, 11, RECT{10, 40, 200, 62});
  control(w, WC_LISTBOXA, "", WS_BORDER | WS_VSCROLL, 12, RECT{10, 70, 150, 150});
  xcb_window_t x = shown(w);
  ASSERT_NE(x, 0u);
  EXPECT_EQ(screen_differs(w, x), 0u);

  automation::click(check);
  ASSERT_EQ(automation::check(check), BST_CHECKED);
  EXPECT_EQ(screen_differs(w, x), 0u) << "the checked box reaches the screen";
  SetWindowTextA(w, "Pixels again");
  pump();
  // `x` is still the same X window; a new caption does not replace it.
  EXPECT_EQ(screen_differs(w, x), 0u) << "the new caption reaches the screen";
}

TEST_F(OnXServer, TheXWindowFollowsPlaceSizeVisibilityTitleAndLife) {
  HWND w = top("Follow", 300, 200);
  xcb_window_t x = shown(w);
  ASSERT_NE(x, 0u);
  // The place 10, 10 comes from make_top, which takes no position from its caller.
  EXPECT_EQ(viewer_->geometry(x), (Geometry{10, 10, 300, 200}));
  EXPECT_TRUE(viewer_->mapped(x));
  EXPECT_FALSE(viewer_->override_redirect(x));

  struct Step {
    const char* what;
    std::function<void()> act;
    Geometry geometry;
    bool mapped;
    const char* name;
  };
  // The steps build on one another: each expected geometry includes what earlier steps left, so
  // "resize" keeps 40, 50 from "move". Changing the order means changing the table.
  const Step steps[] = {
      {"move", [&] { SetWindowPos(w, 0, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {40, 50, 300, 200}, true, "Follow"},
      {"resize", [&] { MoveWindow(w, 40, 50, 360, 220, TRUE); }, {40, 50, 360, 220}, true, "Follow"},
      {"hide", [&] { ShowWindow(w, SW_HIDE); }, {40, 50, 360, 220}, false, "Follow"},
      {"show", [&] { ShowWindow(w, SW_SHOW); }, {40, 50, 360, 220}, true, "Follow"},
      {"retitle", [&] { SetWindowTextA(w, "Followed"); }, {40, 50, 360, 220}, true, "Followed"},
  };
  for (const Step& s : steps) {
    s.act();
    pump();
    zwin_display_sync();
    EXPECT_EQ(viewer_->geometry(x), s.geometry) << s.what;
    EXPECT_EQ(viewer_->mapped(x), s.mapped) << s.what;
    EXPECT_EQ(viewer_->name(x), s.name) << s.what;
    // A hidden window shows nothing on the screen to compare.
    if (s.mapped) {
      EXPECT_EQ(screen_differs(w, x), 0u) << s.what;
    }
  }
  DestroyWindow(w);
  zwin_display_sync();
  EXPECT_FALSE(viewer_->exists(x)) << "destroyed";
}

// A top-level window made the child of another leaves the screen as a
// window of its own and shows inside its new parent; made top-level again,
// it has a window of its own again.
TEST_F(OnXServer, AWindowMadeAChildLeavesTheScreenAndShowsInItsParent) {
  HWND host = top("Host", 400, 300);
  HWND dialog = top("Reparented", 200, 120);
  const xcb_window_t x_host = shown(host);
  const xcb_window_t x_dialog = shown(dialog);
  ASSERT_NE(x_host, 0u);
  ASSERT_NE(x_dialog, 0u);
  ASSERT_TRUE(viewer_->mapped(x_dialog));

  SetParent(dialog, host);
  pump();
  zwin_display_sync();
  EXPECT_FALSE(viewer_->exists(x_dialog)) << "its old top-level window stays behind";
  EXPECT_EQ(viewer_->find("Reparented"), 0u);
  EXPECT_TRUE(viewer_->mapped(x_host));
  EXPECT_EQ(screen_differs(host, x_host), 0u) << "the parent shows the child";

  SetParent(dialog, 0);
  pump();
  // The earlier X window is gone, so the new one has to be looked up by title again.
  const xcb_window_t x_again = shown(dialog);
  ASSERT_NE(x_again, 0u);
  EXPECT_TRUE(viewer_->mapped(x_again));
}

TEST_F(OnXServer, ADroppedComboListIsAnOverrideRedirectWindowOfItsOwn) {
  HWND w = top("Combo", 300, 250);
  HWND combo = control(w, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, RECT{10, 10, 160, 150});
  for (const char* item : {"one", "two", "three"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  zwin_display_sync();
  // Counted before the list drops, as the base for the check after it closes.
  const size_t before = viewer_->windows().size();
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  pump();
  zwin_display_sync();
  std::vector<xcb_window_t> popups;
  // The list is picked out by its state: override-redirect marks a window that a window manager
  // leaves alone, which `top` windows are not.
  for (xcb_window_t x : viewer_->windows()) {
    if (viewer_->mapped(x) && viewer_->override_redirect(x)) popups.push_back(x);
  }
  ASSERT_EQ(popups.size(), 1u);
  RECT list{};
  // FindWindowA searches top-level windows only, so finding the list here shows that it is not a
  // child of the combo box.
  HWND dropped = FindWindowA("ComboLBox", nullptr);
  ASSERT_NE(dropped, 0);
  GetWindowRect(dropped, &list);
  EXPECT_EQ(viewer_->geometry(popups[0]),
            (Geometry{list.left, list.top, list.right - list.left, list.bottom - list.top}));
  EXPECT_EQ(screen_differs(dropped, popups[0]), 0u);
  // The viewer lists windows from bottom to top, so the last one is the topmost.
  EXPECT_EQ(viewer_->windows().back(), popups[0]) << "the list is on top";

  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  pump();
  zwin_display_sync();
  EXPECT_FALSE(viewer_->mapped(popups[0])) << "the list goes when it closes";
  // One more than before is allowed, so the closed list may keep its X window unmapped.
  EXPECT_LE(viewer_->windows().size(), before + 1);
}

TEST_F(OnXServer, ALongHandlerShowsEachProgressStepBeforeItReturns) {
  HWND w = top("Progress", 300, 120);
  HWND bar = control(w, PROGRESS_CLASSA, "", 0, 30, RECT{10, 10, 280, 40});
  SendMessageA(bar, PBM_SETRANGE32, 0, 5);
  xcb_window_t x = shown(w);
  ASSERT_NE(x, 0u);
  std::vector<size_t> seen;
  // The handler runs inside SendMessageA and no message loop turns until it returns, so each step
  // has to reach the screen without one.
  on(WM_USER + 1, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    for (int step = 1; step <= 5; ++step) {
      SendMessageA(bar, PBM_SETPOS, step, 0);
      // Paints the bar at once; otherwise the new position would wait for a WM_PAINT from the
      // queue.
      UpdateWindow(bar);
      // No sync from this side: the step must already be on its way.
      size_t diff = 1;
      for (int i = 0; i < 200 && diff != 0; ++i) {
        diff = differing_pixels(viewer_->image(x), rendered(w));
        if (diff != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      seen.push_back(diff);
    }
    return 0;
  });
  SendMessageA(w, WM_USER + 1, 0, 0);
  // The handler refers to locals of this test, so it is removed as soon as the call is over.
  clear_handlers();
  EXPECT_EQ(seen, (std::vector<size_t>{0, 0, 0, 0, 0}));
}

TEST_F(OnXServer, GetSystemMetricsGivesTheXScreensSize) {
  // The size has to match the screen the Xvfb helper starts its server with.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(OnXServer, ALostServerIsOneLineAndTheWindowsGoOnHeadless) {
  HWND w = top("Lost", 200, 100);
  HWND check = control(w, WC_BUTTONA, "Check", BS_AUTOCHECKBOX, 10, RECT{10, 10, 150, 30});
  testing::internal::CaptureStderr();
  // Capturing starts before the stop, so the line about the loss cannot slip past.
  server_.stop();
  // Waits up to five seconds for the loss to be noticed. No messages are pumped here, so noticing
  // it must not depend on the message loop.
  for (int i = 0; i < 500 && zwin_display_active(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(zwin_display_active());
  automation::click(check);
  EXPECT_EQ(automation::check(check), BST_CHECKED);
  zwin::ui::Picture p;
  EXPECT_TRUE(zwin::ui::render_window(w, &p));
  std::string err = testing::internal::GetCapturedStderr();
  // Counting line ends checks for exactly one line, whatever its wording.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("display:"), std::string::npos) << err;
  // A box nobody can see now takes its default answer at once.
  EXPECT_EQ(MessageBoxA(w, "Go on?", "Lost", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST_F(OnXServer, AnXWindowSomeoneElseDestroysIsOneErrorLineAndItsWindowGoesOnHeadless) {
  HWND w = top("Erred", 200, 100);
  xcb_window_t x = shown(w);
  ASSERT_NE(x, 0u);
  // Another client destroys our X window; the next move meets BadWindow.
  xcb_destroy_window(viewer_->connection(), x);
  // A round trip: the reply comes only after the server has handled the earlier requests of this
  // connection, so the X window is surely gone before MoveWindow. The reply is allocated by xcb
  // and freed by the caller.
  free(xcb_get_input_focus_reply(viewer_->connection(), xcb_get_input_focus(viewer_->connection()), nullptr));
  testing::internal::CaptureStderr();
  MoveWindow(w, 30, 30, 200, 100, TRUE);
  pump();
  zwin_display_sync();
  // Later changes to the same window must add no further error lines, nor may destroying it.
  SetWindowTextA(w, "Erred again");
  ShowWindow(w, SW_HIDE);
  DestroyWindow(w);
  zwin_display_sync();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("display: X error"), std::string::npos) << err;
  EXPECT_TRUE(zwin_display_active()) << "an error does not end the display";
  // A new window still gets an X window of its own, so the connection outlived the error.
  HWND other = top("Still here", 200, 100);
  EXPECT_NE(shown(other), 0u);
}

// ---- Without a server --------------------------------------------------------

TEST(DisplayOpen, AServerThatIsNotThereIsOneLineAndFalse) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(zwin_display_open("/nonexistent/socket:0"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot open X display"), std::string::npos) << err;
  EXPECT_FALSE(zwin_display_active());
}

// The display the variables name is tried once per process, at its first
// window, so the test runs in a process of its own.
TEST(DisplayOpen, TheVariableWithoutAServerLeavesTheProgramHeadless) {
  // The variables are set in that process alone, so the other tests keep their environment.
  ztest::in_own_process([] {
    setenv("ZIVRA_DISPLAY", "x11", 1);
    setenv("DISPLAY", ":65000", 1);
    testing::internal::CaptureStderr();
    HWND w = make_top("Headless", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100);
    // The second window shows that the failed attempt is not repeated: it must add no line.
    HWND w2 = make_top("Headless too", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ZIVRA_DISPLAY");
    EXPECT_NE(w, 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line for the first window only: " << err;
    EXPECT_FALSE(zwin_display_active());
    zwin::ui::Picture p;
    // Without a display the window still renders to a picture in memory.
    EXPECT_TRUE(zwin::ui::render_window(w, &p));
    DestroyWindow(w);
    DestroyWindow(w2);
  });
}

}  // namespace
