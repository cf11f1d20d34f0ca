// MsgWaitForMultipleObjects: an event set by another thread, a message
// posted to the waiting thread, and the time-out; the wait for input or
// descriptors of a thread that reads its sockets itself.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "win/ui/input_wait.h"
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

// A wait of a few milliseconds with nothing to wake it lasts its time, with
// events or without: a loop that waits 1 ms between passes does not spin.
TEST(MsgWait, AShortTimeOutLastsItsTime) {
  const HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  MSG m;
  PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
  for (DWORD count : {0u, 1u}) {
    for (DWORD ms : {1u, 2u, 5u}) {
      SCOPED_TRACE(testing::Message() << count << " events, " << ms << " ms");
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(MsgWaitForMultipleObjects(count, &e, FALSE, ms, QS_ALLINPUT), WAIT_TIMEOUT);
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
    }
  }
  CloseHandle(e);
}

}  // namespace

// The wait of a thread that reads sockets itself: it ends when one of them
// is readable, when a message comes, when a timer is due, or at its limit,
// and never reads a descriptor.
void CALLBACK no_tick(HWND, UINT, UINT_PTR, DWORD) {}

TEST(MsgWait, InputOrDescriptorsEndsOnWhicheverComesFirst) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const DWORD me = GetCurrentThreadId();
  MSG m;
  PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
  using Clock = std::chrono::steady_clock;
  SHORT ready[2] = {7, 7};
  BOOL looked = FALSE;
  auto waited_ms = [&](DWORD limit) {
    const int fds[] = {-1, pair[0]};  // a negative entry is passed over
    const auto start = Clock::now();
    looked = zwin_wait_input_or_descriptors(fds, 2, limit, ready);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  EXPECT_GE(waited_ms(50), 45) << "nothing came: the limit";
  EXPECT_TRUE(looked);
  EXPECT_EQ(ready[0], 0);
  EXPECT_EQ(ready[1], 0);

  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    (void)!::write(pair[1], "x", 1);
  });
  EXPECT_LT(waited_ms(5000), 2000) << "a readable descriptor";
  writer.join();
  // The wait says which descriptor it found readable: the caller needs no
  // look of its own.
  EXPECT_TRUE(looked);
  EXPECT_EQ(ready[0], 0);
  EXPECT_NE(ready[1] & POLLIN, 0);
  char byte = 0;
  EXPECT_EQ(::read(pair[0], &byte, 1), 1) << "the byte is left for the caller";

  std::thread poster([me] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageA(me, WM_USER + 5, 0, 0);
  });
  EXPECT_LT(waited_ms(5000), 2000) << "a posted message";
  poster.join();
  EXPECT_EQ(ready[1], 0) << "nothing to read";
  // A message already waiting ends the wait before any look.
  EXPECT_LT(waited_ms(5000), 1000);
  EXPECT_FALSE(looked);
  EXPECT_TRUE(PeekMessageA(&m, 0, WM_USER + 5, WM_USER + 5, PM_REMOVE));

  const UINT_PTR timer = SetTimer(0, 0, 40, no_tick);
  ASSERT_NE(timer, 0u);
  EXPECT_LT(waited_ms(5000), 2000) << "a timer due";
  KillTimer(0, timer);
  ::close(pair[0]);
  ::close(pair[1]);
}
