// MsgWaitForMultipleObjects: an event set by another thread, a message
// posted to the waiting thread, and the time-out.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "windows.h"

namespace {

TEST(MsgWait, WakesOnTheEventOrAMessageOfTheThread) {
  const HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const DWORD me = GetCurrentThreadId();
  MSG m;
  PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);  // the thread has its queue
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);

  std::thread setter([e] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(e);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // the wait took the signal

  std::thread poster([me] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageA(me, WM_USER + 3, 7, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  // Without a wake mask a message does not end the wait.
  PostThreadMessageA(me, WM_USER + 4, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 20, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER + 4, WM_USER + 4, PM_REMOVE));  // the queue left as it was
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &m.hwnd, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);  // no event
  CloseHandle(e);
}

}  // namespace
