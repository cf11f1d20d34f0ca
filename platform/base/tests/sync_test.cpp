// Events and threads: resets, waits with and without time-out, a thread's
// end and exit code.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "windows.h"

namespace {

TEST(Events, ManualAndAutoReset) {
  struct Case {
    BOOL manual;
    DWORD second_wait;  // after one wait took the signal
  };
  for (const Case c : {Case{TRUE, WAIT_OBJECT_0}, Case{FALSE, WAIT_TIMEOUT}}) {
    SCOPED_TRACE(c.manual);
    const HANDLE e = CreateEventA(nullptr, c.manual, FALSE, nullptr);
    ASSERT_NE(e, 0u);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(e));
    ASSERT_TRUE(SetEvent(e));  // twice is still one signal
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second_wait);
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(SetEvent(e));
  }
  const HANDLE on = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(on, 0), WAIT_OBJECT_0);
  CloseHandle(on);
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "Named"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForSingleObject(0x12345, 0), WAIT_FAILED);
}

// A timed wait lasts its time, however short: a wait of 1 ms that
// returned at once would make a loop waiting between passes spin.
TEST(Events, AShortWaitLastsItsTime) {
  const HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (DWORD ms : {1u, 2u, 5u}) {
    SCOPED_TRACE(ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(e, ms), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
  CloseHandle(e);
}

DWORD WINAPI answer_after_signal(LPVOID parameter) {
  const HANDLE go = *static_cast<HANDLE*>(parameter);
  WaitForSingleObject(go, INFINITE);
  return 42;
}

TEST(Threads, RunWaitAndEnd) {
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD id = 0;
  const HANDLE t = CreateThread(nullptr, 0, answer_after_signal, &go, 0, &id);
  ASSERT_NE(t, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(t);
  CloseHandle(go);
}

}  // namespace
