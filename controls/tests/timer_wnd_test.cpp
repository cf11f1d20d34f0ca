// CZivraTimerWnd: its class and window, slots, one timer at a time, and the
// way back from a window to its object.

#include <gtest/gtest.h>

#include <cstdio>

#include "base_fixture.h"
#include "zctl/timer_wnd.h"

namespace zctltest {
namespace {

// Checks the timer window's class, slots, timers and the lookup from a window to its object. The
// callback count_tick() records its calls in two globals, and the test that reads them resets them
// first. Ticks arrive as window messages, so nothing is counted until pump() runs a message loop.
int g_ticks = 0;
CZivraTimerWnd* g_reached = nullptr;

void CALLBACK count_tick(HWND window, UINT, UINT_PTR, DWORD) {
  ++g_ticks;
  g_reached = CZivraTimerWnd::FromHandle(window);
}

void pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  // The signed difference survives the wrap of the tick count: with end at 5 and the clock at
  // 0xFFFFFFFB it is 10, so the loop goes on, where a plain comparison would stop at once.
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
}

TEST(TimerWindow, ClassWindowAndExtraBytes) {
  CZivraTimerWnd a(0, 1);
  CZivraTimerWnd b(0, 1);
  CZivraTimerWnd c(0x45, 3);
  char name[64];
  std::snprintf(name, sizeof name, "Zvr:%x:0:1", static_cast<unsigned>(CZivraOcx::LibraryInstance()));
  EXPECT_EQ(a.ClassName(), name);
  EXPECT_EQ(b.ClassName(), name);
  std::snprintf(name, sizeof name, "Zvr:%x:45:3", static_cast<unsigned>(CZivraOcx::LibraryInstance()));
  EXPECT_EQ(c.ClassName(), name);
  EXPECT_NE(a.GetSafeHwnd(), b.GetSafeHwnd());
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(CZivraOcx::LibraryInstance(), c.ClassName().c_str(), &wc));
  // Extra bytes belong to the window class, not to one window, so windows with different slot
  // counts need different classes; the count is therefore part of the name.
  EXPECT_EQ(wc.cbWndExtra, 16);
  EXPECT_FALSE(IsWindowVisible(a.GetSafeHwnd()));
  EXPECT_EQ(CZivraTimerWnd::FromHandle(a.GetSafeHwnd()), &a);
  EXPECT_EQ(CZivraTimerWnd::FromHandle(c.GetSafeHwnd()), &c);
  EXPECT_EQ(CZivraTimerWnd::FromHandle(0), nullptr);
}

TEST(TimerWindow, Slots) {
  CZivraTimerWnd w(0, 1);
  int target = 0;
  int other = 0;
  // Starting from a non-null pointer proves that GetSlot() stores null for an unset slot rather
  // than leaving the variable alone.
  void* out = &other;
  EXPECT_TRUE(w.GetSlot(0, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(w.SetSlot(1, &target));
  EXPECT_TRUE(w.GetSlot(0, &out));
  EXPECT_EQ(out, nullptr) << "a refused slot changes nothing";
  EXPECT_TRUE(w.SetSlot(0, &target));
  EXPECT_TRUE(w.GetSlot(0, &out));
  EXPECT_EQ(out, &target);
  EXPECT_FALSE(w.GetSlot(1, &out));
  EXPECT_FALSE(w.GetSlot(0, nullptr));
  // Counted while slot 0 already holds a token, so replacing its value must free one for the one
  // it takes.
  const DWORD tokens = zwin_handle_count();
  EXPECT_TRUE(w.SetSlot(0, &other));
  EXPECT_EQ(zwin_handle_count(), tokens) << "the slot's old token ends";
  EXPECT_TRUE(w.GetSlot(0, &out));
  EXPECT_EQ(out, &other);
}

TEST(TimerWindow, OneTimerAtATime) {
  CZivraTimerWnd w(0, 1);
  g_ticks = 0;
  g_reached = nullptr;
  EXPECT_NE(w.StartTimer(57, 10, &count_tick), 0u);
  EXPECT_EQ(w.ActiveTimer(), 57u);
  w.StopTimer(69);
  EXPECT_EQ(w.ActiveTimer(), 57u) << "another id leaves the timer";
  // Eight times the interval, which leaves room for a slow machine; only more than zero ticks are
  // asked for.
  pump(80);
  EXPECT_GT(g_ticks, 0);
  EXPECT_EQ(g_reached, &w);
  // Starting another stops the first.
  EXPECT_NE(w.StartTimer(69, 10, &count_tick), 0u);
  EXPECT_EQ(w.ActiveTimer(), 69u);
  EXPECT_FALSE(w.KillTimer(57)) << "57 was stopped";
  w.StopTimer(69);
  EXPECT_EQ(w.ActiveTimer(), 0u);
  g_ticks = 0;
  pump(50);
  EXPECT_EQ(g_ticks, 0);
}

TEST(TimerWindow, AWindowWhoseObjectIsGoneNamesNothing) {
  HWND window = 0;
  {
    CZivraTimerWnd w(0, 1);
    window = w.GetSafeHwnd();
    // The timer is still running when the object goes out of scope, so its destructor has to cope
    // with an active timer and remove the window.
    w.StartTimer(57, 10, &count_tick);
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CZivraTimerWnd::FromHandle(window), nullptr);
  // A window of the class made by someone else: its bytes name no object.
  CZivraTimerWnd w(0, 1);
  HWND stranger = CreateWindowExA(0, w.ClassName().c_str(), "", 0, 0, 0, 0, 0, 0, 0, CZivraOcx::LibraryInstance(), nullptr);
  ASSERT_NE(stranger, 0u);
  // An arbitrary number where the class keeps its own data: FromHandle() must compare it with what
  // it knows and not follow it as a pointer.
  SetWindowLongA(stranger, 0, 0x12345);
  EXPECT_EQ(CZivraTimerWnd::FromHandle(stranger), nullptr);
  DestroyWindow(stranger);
}

}  // namespace
}  // namespace zctltest
