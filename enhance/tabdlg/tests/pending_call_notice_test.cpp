// The notice for a call that stays pending: messages are served while a
// call waits; after 20 seconds an operator's action is answered with the
// notice instead, and a busy callee is tried again for 20 seconds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pending_call_notice.h"
#include "win/testing.h"
#include "windows.h"

namespace {

// Calls the filter's callbacks directly with chosen elapsed times in milliseconds, so no test
// really waits or makes a COM call. queue_action posts a click and a private message,
// counting_proc counts those that get dispatched, and record_notice stores the notice text. The
// window procedure and the box hook are plain functions, so they share state with the fixture
// through globals that SetUp resets.
std::vector<std::string>* g_notices = nullptr;
// Returns IDOK as if the operator had closed the box, so the filter carries on without blocking.
int record_notice(const char* text, const char* caption, UINT, void*) {
  if (g_notices != nullptr) g_notices->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

int g_clicks = 0;
int g_paints = 0;
LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN) ++g_clicks;
  if (message == WM_USER + 7) ++g_paints;
  return DefWindowProcA(window, message, wparam, lparam);
}

class PendingCall : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = counting_proc;
    wc.lpszClassName = "PendingCallTarget";
    // The class outlives each test, so a later registration of the same name may fail; the result
    // is ignored because the first one still serves.
    RegisterClassA(&wc);
    window_ = CreateWindowA("PendingCallTarget", "target", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    g_clicks = g_paints = 0;
    g_notices = &notices_;
    zwin_test_message_box_policy(&record_notice, nullptr);
    // Held by one reference, which the Release in TearDown gives back; it is not deleted directly.
    filter_ = new osprey::PendingCallFilter();
    filter_->AddRef();
  }
  void TearDown() override {
    filter_->Release();
    zwin_test_message_box_policy(nullptr, nullptr);
    g_notices = nullptr;
    DestroyWindow(window_);
  }
  void queue_action() {
    PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageA(window_, WM_USER + 7, 0, 0);
  }
  HWND window_ = 0;
  osprey::PendingCallFilter* filter_ = nullptr;
  std::vector<std::string> notices_;
};

}  // namespace

TEST_F(PendingCall, ServesMessagesThenAnswersTheOperatorWithTheNotice) {
  queue_action();
  EXPECT_EQ(filter_->MessagePending(0, 19999, PENDINGTYPE_TOPLEVEL), static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  EXPECT_EQ(g_clicks, 1) << "before the time-out the click is carried out";
  EXPECT_TRUE(notices_.empty());
  queue_action();
  queue_action();
  // Two actions are waiting, yet one notice answers both. Their clicks are dropped, while the
  // private messages raise g_paints from 1 to 3.
  filter_->MessagePending(0, 20000, PENDINGTYPE_TOPLEVEL);
  EXPECT_EQ(g_clicks, 1) << "after it, the clicks are not";
  EXPECT_EQ(g_paints, 3) << "other messages still are";
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0],
            "CVN Warning: CVN is applying new settings to the image.\r\n"
            "Please wait for the update to complete before\r\nchanging any more settings.");
}

TEST_F(PendingCall, ABusyCalleeIsTriedAgainFor20Seconds) {
  // COM reads a result of 100 or more as the milliseconds to wait before retrying, and -1 as
  // cancelling the call.
  EXPECT_EQ(filter_->RetryRejectedCall(0, 0, SERVERCALL_RETRYLATER), 100u);
  EXPECT_EQ(filter_->RetryRejectedCall(0, 19999, SERVERCALL_RETRYLATER), 100u);
  EXPECT_EQ(filter_->RetryRejectedCall(0, 20000, SERVERCALL_RETRYLATER), static_cast<DWORD>(-1));
  // An outright rejection is not retried, even with no time elapsed.
  EXPECT_EQ(filter_->RetryRejectedCall(0, 0, SERVERCALL_REJECTED), static_cast<DWORD>(-1));
  EXPECT_EQ(filter_->HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr), static_cast<DWORD>(SERVERCALL_ISHANDLED));
}
