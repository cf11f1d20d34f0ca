// Message queues: send and post, filters, quitting, timers, threads and
// keyboard hooks.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "ui_test_support.h"
#include "win/testing.h"
#include "win/ui/automation.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

// Each test starts with one top-level window that has already handled its creation messages, and
// with an empty log and no handlers.
class Messages : public testing::Test {
 protected:
  // Old handlers are removed before the window is made, so none runs on its creation messages.
  // Those are then pumped and cleared from the log, which lets tests count from zero.
  void SetUp() override {
    received().clear();
    clear_handlers();
    window_ = make_top("Messages");
    pump();
    received().clear();
  }
  // Handlers often refer to a test's locals, which are gone by now, and destroying the window
  // still sends it messages. So they are cleared first. Releasing the clock ends any set time
  // before the next test.
  void TearDown() override {
    clear_handlers();
    DestroyWindow(window_);
    zwin_test_clock_release();
  }
  // Keeps only WM_APP to WM_APP + 99 and returns the offsets, so WM_APP + 3 becomes 3. System
  // messages drop out and the order of arrival stays.
  std::vector<UINT> app_messages() const {
    std::vector<UINT> out;
    for (const Received& r : received()) {
      if (r.message >= WM_APP && r.message < WM_APP + 100) out.push_back(r.message - WM_APP);
    }
    return out;
  }
  HWND window_ = 0;
};

TEST_F(Messages, SendIsAtOncePostWaitsForTheLoop) {
  on(WM_APP + 1, [this](HWND, UINT, WPARAM, LPARAM) {
    PostMessageA(window_, WM_APP + 3, 0, 0);
    SendMessageA(window_, WM_APP + 4, 0, 0);
    // Logged by hand to mark where the handler ends, so the order shows what ran inside it and
    // what came later.
    received().push_back({window_, WM_APP + 5, 0, 0});  // the handler's end
    return LRESULT{0};
  });
  PostMessageA(window_, WM_APP + 1, 0, 0);
  EXPECT_EQ(SendMessageA(window_, WM_APP + 2, 0, 0), 0);
  EXPECT_EQ(app_messages(), (std::vector<UINT>{2})) << "the posted message waits";
  pump();
  // 2 was sent and skipped the queue. The pump then delivers 1, whose handler posts 3, sends 4 and
  // logs 5. The posted 3 has to wait for the loop.
  EXPECT_EQ(app_messages(), (std::vector<UINT>{2, 1, 4, 5, 3}))
      << "inside a handler a send runs at once and a post after the handler";
}

TEST_F(Messages, FiltersAndPeeking) {
  PostMessageA(window_, WM_APP + 1, 0, 0);
  PostMessageA(window_, WM_APP + 2, 0, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_APP + 3, 0, 0);
  MSG m;
  // The filter reaches past the older WM_APP + 1. PM_NOREMOVE leaves the message queued, which is
  // why it can be fetched again further down.
  ASSERT_TRUE(PeekMessageA(&m, 0, WM_APP + 2, WM_APP + 2, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 2u));
  ASSERT_TRUE(PeekMessageA(&m, static_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3u)) << "(HWND)-1 takes thread messages only";
  EXPECT_EQ(m.hwnd, 0u);
  ASSERT_TRUE(GetMessageA(&m, window_, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 1u)) << "oldest first";
  ASSERT_TRUE(GetMessageA(&m, window_, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 2u));
  EXPECT_FALSE(PeekMessageA(&m, window_, WM_APP, WM_APP + 99, PM_REMOVE));
  // A null message pointer gives -1, which is true as a BOOL, so a loop that must stop on errors
  // has to test for > 0.
  EXPECT_EQ(GetMessageA(nullptr, 0, 0, 0), -1);
}

TEST_F(Messages, QuitComesAfterThePostedMessages) {
  PostMessageA(window_, WM_APP + 1, 0, 0);
  // Quitting does not take a place in the queue: the message posted after it is still delivered
  // before WM_QUIT, and the 7 comes back in wParam.
  PostQuitMessage(7);
  PostMessageA(window_, WM_APP + 2, 0, 0);
  MSG m;
  std::vector<UINT> got;
  BOOL more;
  // The result is kept so the test can tell a quit, 0, from an error, -1. Both end the loop.
  while ((more = GetMessageA(&m, 0, 0, 0)) > 0) {
    got.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(more, FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(Messages, TimerTickArrivesInsideAPumpingHandler) {
  // With the clock set, time stands still unless something moves it. Nothing here advances it by
  // hand, so the wait in GetMessage must do so: 1000 plus the period of 250 gives 1250.
  zwin_test_clock_set(1000);
  bool in_handler = false;
  bool ticked_inside = false;
  on(WM_TIMER, [&](HWND, UINT, WPARAM id, LPARAM) {
    // Records whether the tick came while the outer handler was still running; a tick after its
    // return would leave this false.
    if (id == 42) ticked_inside = in_handler;
    return LRESULT{0};
  });
  on(WM_APP, [&](HWND w, UINT, WPARAM, LPARAM) {
    in_handler = true;
    SetTimer(w, 42, 250, nullptr);
    // A loop of the handler's own, as a progress dialog would run.
    MSG m;
    while (!ticked_inside && GetMessageA(&m, 0, 0, 0)) DispatchMessageA(&m);
    in_handler = false;
    return LRESULT{0};
  });
  SendMessageA(window_, WM_APP, 0, 0);
  EXPECT_TRUE(ticked_inside);
  EXPECT_EQ(GetTickCount(), 1250u) << "waiting for the tick moved the set clock";
  KillTimer(window_, 42);
}

TEST_F(Messages, TicksComeOnlyFromTheLoopAndDoNotPileUp) {
  zwin_test_clock_set(0);
  SetTimer(window_, 1, 100, nullptr);
  // Ten periods pass at once, but a late timer is owed a single tick. The second pump, with the
  // clock unmoved, must add none.
  zwin_test_clock_advance(1000);
  EXPECT_TRUE(received_of(WM_TIMER, window_).empty()) << "no loop, no tick";
  pump();
  EXPECT_EQ(received_of(WM_TIMER, window_).size(), 1u) << "ten periods late still give one tick";
  pump();
  EXPECT_EQ(received_of(WM_TIMER, window_).size(), 1u);
  zwin_test_clock_advance(100);
  pump();
  EXPECT_EQ(received_of(WM_TIMER, window_).size(), 2u);
  // The clock stands at 1100, so setting the same timer to 500 makes it due at 1600. The advance
  // to 1200 therefore brings nothing, although the old period of 100 would have ticked.
  SetTimer(window_, 1, 500, nullptr);
  zwin_test_clock_advance(100);
  pump();
  EXPECT_EQ(received_of(WM_TIMER, window_).size(), 2u) << "setting it again restarts the period";
  EXPECT_TRUE(KillTimer(window_, 1));
  EXPECT_FALSE(KillTimer(window_, 1));
  zwin_test_clock_advance(1000);
  pump();
  EXPECT_EQ(received_of(WM_TIMER, window_).size(), 2u);
}

// Global because a timer procedure gets no context pointer of its own. The test that uses it
// clears it first.
std::vector<UINT_PTR> g_ticks;
void CALLBACK tick_proc(HWND, UINT, UINT_PTR id, DWORD) { g_ticks.push_back(id); }
// Pushes a marker instead of the timer's id, so a call to this procedure would show in the list.
void CALLBACK other_proc(HWND, UINT, UINT_PTR, DWORD) { g_ticks.push_back(9999); }

TEST_F(Messages, ThreadTimersCallTheirProcedureAndForgedTicksNothing) {
  zwin_test_clock_set(0);
  g_ticks.clear();
  // With no window the id passed in is not used, so the returned one is the only way to name the
  // timer later.
  UINT_PTR id = SetTimer(0, 0, 50, tick_proc);
  ASSERT_NE(id, 0u);
  UINT_PTR second = SetTimer(0, 0, 50, tick_proc);
  EXPECT_NE(second, id) << "each thread timer gets its own id";
  // Removed before the clock moves, so the single tick at 60 can only come from the first timer.
  KillTimer(0, second);
  zwin_test_clock_advance(60);
  pump();
  EXPECT_EQ(g_ticks, std::vector<UINT_PTR>{id});
  // The forged message carries the id of a live timer but a procedure never given to SetTimer, so
  // the id alone must not be enough to get the procedure called.
  MSG forged{};
  forged.message = WM_TIMER;
  forged.wParam = id;
  forged.lParam = reinterpret_cast<LPARAM>(other_proc);
  DispatchMessageA(&forged);
  EXPECT_EQ(g_ticks.size(), 1u) << "a tick naming an unknown procedure calls nothing";
  KillTimer(0, id);
}

TEST_F(Messages, TimersOfAThreadTickOnlyOnThatThread) {
  std::promise<HWND> made;
  std::promise<void> go;
  std::atomic<int> ticks_elsewhere{0};
  std::atomic<int> ticks_home{0};
  static std::atomic<DWORD> home{0};
  std::thread other([&] {
    home = GetCurrentThreadId();
    HWND w = make_top("Other thread");
    SetTimer(w, 5, 10, nullptr);
    made.set_value(w);
    // Holds the other thread back from its loop while this one peeks. Its 10 ms timer falls due in
    // that time, so a tick that strayed to the wrong thread would be seen.
    go.get_future().wait();
    // Now this thread's loop runs and takes its tick.
    MSG m;
    // Runs for at most 200 rounds of 2 ms or more and stops at the first tick, so a missing tick
    // fails the test instead of hanging it.
    for (int i = 0; i < 200 && ticks_home == 0; ++i) {
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_TIMER && m.wParam == 5) ++ticks_home;
        DispatchMessageA(&m);
      }
      Sleep(2);
    }
    DestroyWindow(w);
  });
  HWND w = made.get_future().get();
  for (int i = 0; i < 20; ++i) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      // Counts messages of any kind for the other thread's window, not just its timer.
      if (m.hwnd == w) ++ticks_elsewhere;
      DispatchMessageA(&m);
    }
    Sleep(2);
  }
  go.set_value();
  other.join();
  EXPECT_EQ(ticks_elsewhere, 0);
  EXPECT_GE(ticks_home, 1);
}

TEST_F(Messages, SendingAcrossThreadsWaitsAndServesBothWays) {
  // The other thread's window answers by sending back to ours.
  on(WM_APP + 10, [](HWND, UINT, WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); });
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  HWND mine = window_;
  std::thread other([&] {
    HWND w = make_top("Peer");
    made.set_value(w);
    MSG m;
    // The peer has to keep fetching messages, because a send from another thread is only served
    // while it does. The flag ends the loop once the answer is in.
    while (!stop) {
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      Sleep(1);
    }
    DestroyWindow(w);
  });
  HWND peer = made.get_future().get();
  // A recording window procedure runs on the peer's thread for its window;
  // it sends to ours, which must be served while we wait.
  SetWindowLongPtrA(peer, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                      if (msg == WM_APP + 20) {
                        // The lambda has to convert to a plain function pointer and so cannot
                        // capture anything. Our window's handle travels in lparam instead.
                        HWND back = static_cast<HWND>(lp);
                        return SendMessageA(back, WM_APP + 10, wp + 1, 0) + 1;
                      }
                      return DefWindowProcA(w, msg, wp, lp);
                    }));
  LRESULT r = SendMessageA(peer, WM_APP + 20, 20, static_cast<LPARAM>(mine));
  // 20 goes out, the peer sends back 21, our handler doubles it to 42, and the peer adds 1, so the
  // answer is 43. Our thread is still waiting in its own send when it has to serve the peer's.
  EXPECT_EQ(r, (20 + 1) * 2 + 1);
  stop = true;
  other.join();
  EXPECT_FALSE(IsWindow(peer));
  SetLastError(0);
  EXPECT_EQ(SendMessageA(peer, WM_APP, 0, 0), 0) << "a window whose thread ended is gone";
}

// A socket pair whose first end the test thread watches.
struct WatchedPair {
  // -1 marks an end that is not open. Both ends are set together, so checking one of them shows
  // whether the pair was made.
  int mine = -1, other = -1;
  WatchedPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      mine = fds[0];
      other = fds[1];
    }
  }
  ~WatchedPair() {
    // The watch ends before the descriptor is closed, because the system may give the same number
    // to the next file opened.
    zwin_unwatch_descriptor(mine);
    ::close(mine);
    if (other >= 0) ::close(other);
  }
  // A failing ASSERT here leaves only this helper; the calling test records the failure and goes
  // on.
  void send_byte() const { ASSERT_EQ(::write(other, "x", 1), 1); }
  void read_byte() const {
    char c;
    ASSERT_EQ(::read(mine, &c, 1), 1);
  }
};

constexpr UINT kReadable = WM_APP + 30;

bool peek_readable(HWND window, UINT remove) {
  MSG m;
  // Both ends of the filter are the same message, so other queued messages stay where they are.
  return PeekMessageA(&m, window, kReadable, kReadable, remove) != FALSE;
}

TEST_F(Messages, AWatchedDescriptorWakesItsThreadOnceUntilTaken) {
  WatchedPair pair;
  ASSERT_GE(pair.other, 0);
  ASSERT_TRUE(zwin_watch_descriptor(pair.mine, window_, kReadable));
  EXPECT_FALSE(peek_readable(window_, PM_NOREMOVE)) << "nothing to read yet";

  // GetMessage waits on the descriptor itself: another thread only writes to
  // the socket, after posting an ordinary message.
  std::thread writer([&] {
    // Posted before the byte is written, so the ordinary message is expected first and the
    // readable one second.
    PostMessageA(window_, WM_APP + 31, 0, 0);
    pair.send_byte();
  });
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT{WM_APP + 31});
  ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
  writer.join();
  EXPECT_EQ(m.hwnd, window_);
  EXPECT_EQ(m.message, kReadable);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(pair.mine));

  // Still readable: taken once, it comes again, but one at a time, however
  // often the thread looks for other messages meanwhile.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(PeekMessageA(&m, 0, WM_APP + 40, WM_APP + 40, PM_NOREMOVE));
  // The byte has not been read yet, so the descriptor is still readable and is reported again
  // after the first message was taken.
  EXPECT_TRUE(peek_readable(window_, PM_REMOVE));
  // Empties the socket. From here a readable message could only be a leftover from the peeks
  // above, which the next line rules out.
  pair.read_byte();
  EXPECT_FALSE(peek_readable(window_, PM_REMOVE)) << "a second message was queued for one readable state";

  // Held, the descriptor wakes nothing; resumed, it does again.
  pair.send_byte();
  zwin_hold_descriptors(TRUE);
  EXPECT_FALSE(peek_readable(window_, PM_REMOVE));
  // The byte written during the hold is still unread, so resuming reports it; a hold delays the
  // message and does not lose it.
  zwin_hold_descriptors(FALSE);
  EXPECT_TRUE(peek_readable(window_, PM_REMOVE));

  // Unwatched, it wakes nothing; the peer hanging up wakes a watcher too.
  zwin_unwatch_descriptor(pair.mine);
  // The byte from the hold is still unread, so the silence comes from the ended watch and not from
  // an empty socket.
  EXPECT_FALSE(peek_readable(window_, PM_REMOVE));
  ASSERT_TRUE(zwin_watch_descriptor(pair.mine, window_, kReadable));
  // Takes the last byte, leaving the closed peer as the only thing that can wake the watcher.
  pair.read_byte();
  ::close(pair.other);
  // Tells the destructor that this end is closed already, so the number is not closed a second
  // time.
  pair.other = -1;
  ASSERT_TRUE(GetMessageA(&m, window_, kReadable, kReadable));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(pair.mine));
}

TEST_F(Messages, WatchingNeedsADescriptorAndAWindowOfTheThread) {
  HWND elsewhere = 0;
  std::promise<void> checked;
  std::promise<HWND> made;
  std::thread other([&] {
    made.set_value(make_top("Elsewhere"));
    // Keeps the thread alive until the checks are done. Its window would vanish with it, and the
    // case would then test an unknown window and not one of another thread.
    checked.get_future().wait();
  });
  elsewhere = made.get_future().get();
  WatchedPair pair;
  struct Case {
    int fd;
    HWND window;
    DWORD error;
  } const cases[] = {
      {-1, window_, ERROR_INVALID_PARAMETER},
      {pair.mine, static_cast<HWND>(0x7fff1234), ERROR_INVALID_WINDOW_HANDLE},
      {pair.mine, elsewhere, ERROR_WINDOW_OF_OTHER_THREAD},
  };
  for (const Case& c : cases) {
    // Reset so that an error left by the row before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(zwin_watch_descriptor(c.fd, c.window, kReadable)) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Makes the descriptor readable, so a watch that had been set up in spite of the refusal would
  // now post its message.
  pair.send_byte();
  EXPECT_FALSE(peek_readable(0, PM_REMOVE)) << "a refused watch watches nothing";
  checked.set_value();
  other.join();
}

TEST_F(Messages, WindowsOfAnEndedThreadGoWithoutMessages) {
  HWND left = 0;
  std::thread t([&] { left = make_top("Left behind"); });
  // The window goes when its thread ends, so the checks have to come after the join.
  t.join();
  EXPECT_FALSE(IsWindow(left));
  EXPECT_FALSE(PostMessageA(left, WM_APP, 0, 0));
}

LRESULT CALLBACK newer_hook(int code, WPARAM key, LPARAM flags);
LRESULT CALLBACK older_hook(int code, WPARAM key, LPARAM flags);
// Global because hook procedures get no context pointer. Each case replaces the whole log, which
// also clears the swallow flag and the handle.
struct HookLog {
  std::vector<std::pair<WPARAM, bool>> newer;  // key, down
  std::vector<WPARAM> older;
  bool swallow_f1_down = false;
  HHOOK newer_handle = 0;
} g_hooks;

LRESULT CALLBACK newer_hook(int code, WPARAM key, LPARAM flags) {
  // The top bit of lparam is 0 for a press and 1 for a release.
  bool down = (static_cast<DWORD>(flags) & 0x80000000u) == 0;
  g_hooks.newer.push_back({key, down});
  // A nonzero result without passing the call on stops the key: neither the older hook nor the
  // window sees the press. Releases are still passed on.
  if (code == HC_ACTION && key == VK_F1 && down && g_hooks.swallow_f1_down) return 1;
  return CallNextHookEx(g_hooks.newer_handle, code, key, flags);
}

LRESULT CALLBACK older_hook(int, WPARAM key, LPARAM) {
  g_hooks.older.push_back(key);
  return 0;
}

TEST_F(Messages, KeyboardHooksSeeF1) {
  struct Case {
    bool swallow;
    size_t keydowns_seen_by_window;
  };
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    g_hooks = HookLog{};
    g_hooks.swallow_f1_down = c.swallow;
    // The order of installing matters: the hook set last runs first and decides whether the one
    // before it is called.
    HHOOK older = SetWindowsHookExA(WH_KEYBOARD, older_hook, 0, GetCurrentThreadId());
    g_hooks.newer_handle = SetWindowsHookExA(WH_KEYBOARD, newer_hook, 0, GetCurrentThreadId());
    ASSERT_NE(older, 0u);
    ASSERT_NE(g_hooks.newer_handle, 0u);
    SetFocus(window_);
    received().clear();
    automation::press_key(VK_F1);
    EXPECT_EQ(g_hooks.newer, (std::vector<std::pair<WPARAM, bool>>{{VK_F1, true}, {VK_F1, false}}));
    // The older hook gets press and release, 2 calls, when both are passed on, but only the
    // release when the press is swallowed.
    EXPECT_EQ(g_hooks.older.size(), c.swallow ? 1u : 2u) << "the older hook runs when the newer passes it on";
    EXPECT_EQ(received_of(WM_KEYDOWN, window_).size(), c.keydowns_seen_by_window);
    EXPECT_EQ(received_of(WM_KEYUP, window_).size(), 1u);
    EXPECT_TRUE(UnhookWindowsHookEx(g_hooks.newer_handle));
    EXPECT_TRUE(UnhookWindowsHookEx(older));
    EXPECT_FALSE(UnhookWindowsHookEx(older)) << "a hook is removed once";
  }
  EXPECT_EQ(SetWindowsHookExA(WH_MOUSE, older_hook, 0, GetCurrentThreadId()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
  EXPECT_FALSE(UnhookWindowsHookEx(0x12345));
}

// Global for the same reason as the keyboard log. The refuse field names the one window that may
// not get the focus, and 0 turns refusing off only for moves that give a window the focus.
struct FocusHookLog {
  std::vector<std::pair<HWND, HWND>> moves;  // (gets, loses)
  HWND refuse = 0;
  HHOOK handle = 0;
} g_focus_hook;

LRESULT CALLBACK focus_hook(int code, WPARAM gets, LPARAM loses) {
  if (code == HCBT_SETFOCUS) {
    // Logged before the refusal is decided, so refused moves are in the list too.
    g_focus_hook.moves.push_back({static_cast<HWND>(gets), static_cast<HWND>(loses)});
    if (static_cast<HWND>(gets) == g_focus_hook.refuse) return 1;
  }
  return CallNextHookEx(g_focus_hook.handle, code, gets, loses);
}

TEST_F(Messages, CbtHooksHearOfEachFocusMoveFirst) {
  HWND a = make_child(window_, 7, 20, 20, 40, 30);
  HWND b = make_child(window_, 8, 100, 20, 40, 30);
  SetFocus(a);
  // Set up after the first SetFocus, so that move is not in the log.
  g_focus_hook = FocusHookLog{};
  g_focus_hook.handle = SetWindowsHookExA(WH_CBT, focus_hook, 0, GetCurrentThreadId());
  ASSERT_NE(g_focus_hook.handle, 0u);
  SetFocus(a);
  EXPECT_TRUE(g_focus_hook.moves.empty()) << "no move, no call";
  received().clear();
  SetFocus(b);
  EXPECT_EQ(g_focus_hook.moves, (std::vector<std::pair<HWND, HWND>>{{b, a}}));
  EXPECT_EQ(received_of(WM_SETFOCUS, b).size(), 1u);
  // A hook that refuses keeps the focus where it is.
  g_focus_hook.refuse = a;
  // A refused move returns 0, the same value as when no window had the focus, so the next line
  // asks for the focus itself.
  EXPECT_EQ(SetFocus(a), 0u);
  EXPECT_EQ(GetFocus(), b);
  // The focus of a window that goes is dropped, and the hooks hear of it.
  g_focus_hook.refuse = 0;
  // Drops the entry left by the refused move, so only the one caused by destroying the window
  // remains.
  g_focus_hook.moves.clear();
  DestroyWindow(b);
  // No window gets the focus here, hence the 0 in first place.
  EXPECT_EQ(g_focus_hook.moves, (std::vector<std::pair<HWND, HWND>>{{0, b}}));
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_TRUE(UnhookWindowsHookEx(g_focus_hook.handle));
}

TEST_F(Messages, TypedKeysBecomeCharacters) {
  SetFocus(window_);
  // The text mixes cases, a digit, a sign and a tab, so it covers keys with and without Shift. The
  // characters are in the log on return, with no pump here.
  automation::type(window_, "aB1!\t");
  std::string chars;
  for (const Received& r : received_of(WM_CHAR, window_)) chars += static_cast<char>(r.wparam);
  EXPECT_EQ(chars, "aB1!\t");
  automation::key_down(VK_SHIFT);
  // GetKeyState sets the top bit of a 16-bit signed value while a key is down, so a held key reads
  // as negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  automation::key_up(VK_SHIFT);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Messages, ClicksGoToTheWindowUnderThePointer) {
  HWND child = make_child(window_, 7, 20, 20, 40, 30);
  HWND disabled = make_child(window_, 8, 100, 20, 40, 30, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  pump();
  received().clear();
  automation::click(child);
  // Asked for without a window, so the count of one also shows that no other window got the press.
  auto downs = received_of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, child);
  // The click lands in the middle of the 40 by 30 child, which is 20, 15. Its own position of 20,
  // 20 in the parent is not added.
  EXPECT_EQ(LOWORD(downs[0].lparam), 20) << "client coordinates of the child";
  EXPECT_EQ(HIWORD(downs[0].lparam), 15);
  received().clear();
  automation::click(disabled);
  downs = received_of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, window_) << "a disabled child leaves the click to its parent";
  received().clear();
  automation::double_click(child);
  EXPECT_EQ(received_of(WM_LBUTTONDBLCLK, child).size(), 1u) << "the class has CS_DBLCLKS";
  // While the child holds the capture, a click aimed at another window goes to the child.
  SetCapture(child);
  received().clear();
  automation::click(disabled);
  EXPECT_EQ(received_of(WM_LBUTTONDOWN, child).size(), 1u) << "the capture takes the mouse";
  // Gives the mouse back, so the capture does not outlast the test's clicks.
  ReleaseCapture();
}

}  // namespace
