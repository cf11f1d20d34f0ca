/*
 * Checks a pair of calls that disable a task's visible windows for a while and later bring them
 * back from a recorded list. The first list entry keeps the focus window, and the entries after it
 * keep a window each with its earlier enabled state. The second call needs the list and the count
 * that the first one filled in. Four windows, of which one is hidden and one already disabled,
 * show what is recorded, changed and left alone.
 */
#include <gtest/gtest.h>

#include "zcl310.h"

namespace {

LRESULT CALLBACK plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND top(const char* title, DWORD style) {
  // The static initialiser runs once per process. Registering the same class name again for the
  // next window would fail.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain;
    wc.lpszClassName = "ZclTaskWindow";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "ZclTaskWindow", title, style, 0, 0, 50, 50, 0, 0, 0, nullptr);
}

class TaskWindows : public testing::Test {
 protected:
  void SetUp() override {
    shown_ = top("shown", WS_POPUP | WS_VISIBLE);
    disabled_ = top("disabled", WS_POPUP | WS_VISIBLE | WS_DISABLED);
    hidden_ = top("hidden", WS_POPUP);
    focus_ = top("focus", WS_POPUP | WS_VISIBLE);
    // The focus must be set after all the windows exist, since creating a window can move it.
    SetFocus(focus_);
  }
  void TearDown() override {
    for (HWND w : {shown_, disabled_, hidden_, focus_}) DestroyWindow(w);
  }
  HWND shown_ = 0, disabled_ = 0, hidden_ = 0, focus_ = 0;
};

TEST_F(TaskWindows, DisableRecordsAndReenableRestores) {
  ZCLTaskWindowList list[8] = {};
  INT count = 0;
  ASSERT_EQ(ZCLDisableTaskWindows(list, 8, &count), 0);
  // The focus window counts twice, once in entry 0 and once as a visible window.
  EXPECT_EQ(count, 4) << "the focus entry and the three visible windows";
  EXPECT_EQ(list[0].window, focus_);
  // Entry 0 just remembers the focus. Its wasEnabled is FALSE although the window was enabled, so
  // the loop below starts at 1.
  EXPECT_FALSE(list[0].wasEnabled);
  for (HWND w : {shown_, disabled_, focus_}) EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(IsWindowEnabled(hidden_)) << "hidden windows are left alone";
  EXPECT_EQ(GetFocus(), 0u);
  for (INT i = 1; i < count; ++i) EXPECT_EQ(list[i].wasEnabled, list[i].window != disabled_ ? TRUE : FALSE);
  ASSERT_EQ(ZCLReenableTaskWindows(list, count), 0);
  EXPECT_TRUE(IsWindowEnabled(shown_));
  EXPECT_TRUE(IsWindowEnabled(focus_));
  EXPECT_FALSE(IsWindowEnabled(disabled_)) << "a window that was disabled stays so";
  EXPECT_EQ(GetFocus(), focus_);
}

// Entry 0 is taken by the focus, so a capacity of 1 leaves no room to record a window, and one
// that cannot be recorded is not disabled. With capacity 2 one window is disabled; which one
// depends on the order of the walk, so the test counts them.
TEST_F(TaskWindows, CapacityLimitsTheWalk) {
  ZCLTaskWindowList list[2] = {};
  INT count = 0;
  ASSERT_EQ(ZCLDisableTaskWindows(list, 1, &count), 0);
  EXPECT_EQ(count, 1) << "only the focus window is recorded";
  for (HWND w : {shown_, focus_}) EXPECT_TRUE(IsWindowEnabled(w)) << "and nothing is disabled";
  ASSERT_EQ(ZCLDisableTaskWindows(list, 2, &count), 0);
  EXPECT_EQ(count, 2);
  int disabled = 0;
  for (HWND w : {shown_, focus_}) disabled += !IsWindowEnabled(w);
  EXPECT_EQ(disabled, 1);
  ZCLReenableTaskWindows(list, count);
}

TEST_F(TaskWindows, GoneWindowsAndBadArguments) {
  ZCLTaskWindowList list[8] = {};
  INT count = 0;
  ZCLDisableTaskWindows(list, 8, &count);
  DestroyWindow(shown_);
  // Keeps TearDown from destroying the old handle a second time.
  shown_ = 0;
  EXPECT_EQ(ZCLReenableTaskWindows(list, count), 0) << "a window gone meanwhile is passed over";
  EXPECT_TRUE(IsWindowEnabled(focus_));
  EXPECT_EQ(ZCLDisableTaskWindows(nullptr, 8, &count), -108);
  EXPECT_EQ(ZCLDisableTaskWindows(list, 8, nullptr), -108);
  // A capacity of 0 is refused because the focus entry needs room, while restoring an empty list
  // below succeeds.
  EXPECT_EQ(ZCLDisableTaskWindows(list, 0, &count), -108);
  EXPECT_EQ(ZCLReenableTaskWindows(nullptr, 3), -108);
  EXPECT_EQ(ZCLReenableTaskWindows(list, 0), 0);
}

}  // namespace
