// Timers of windows and threads. Times are tick counts compared by signed
// difference, so they survive the wrap of the 32-bit counter.

#include <algorithm>
#include <utility>

#include "../ui_core.h"
#include "win/error.h"
#include "win/system.h"
#include "win/time.h"
#include "win/ui/testing.h"

namespace zwin::ui {

namespace {

// Set by the test hook; taken by the thread's next SetTimer.
thread_local bool fail_next_set_timer = false;

// Milliseconds until the timer is due, zero or negative once it is. With now at 0xFFFFFFF0 and an
// interval of 32, due wraps to 0x10, and the difference is still 32.
LONG until(const Timer& timer, DWORD now) { return static_cast<LONG>(static_cast<DWORD>(timer.due) - now); }

}  // namespace

// UINT64_MAX means there are no timers, which wait_for_input takes as no time limit; 0 means one
// is already due.
uint64_t next_timer_due(const ThreadState& t) {
  if (t.timers.empty()) return UINT64_MAX;
  DWORD now = GetTickCount();
  LONG best = INT32_MAX;
  for (const Timer& timer : t.timers) best = std::min(best, until(timer, now));
  return best <= 0 ? 0 : static_cast<uint64_t>(best);
}

bool take_due_timer(ThreadState& t, MSG* msg, bool remove) {
  DWORD now = GetTickCount();
  // The most overdue timer first.
  Timer* due = nullptr;
  for (Timer& timer : t.timers) {
    if (until(timer, now) > 0) continue;
    if (due == nullptr || until(timer, now) < until(*due, now)) due = &timer;
  }
  if (due == nullptr) return false;
  *msg = MSG{};
  msg->hwnd = due->window;
  msg->message = WM_TIMER;
  msg->wParam = due->id;
  msg->lParam = reinterpret_cast<LPARAM>(due->proc);
  msg->time = now;
  msg->pt = cursor_position();
  // Counted from now and not from the old due time, so missed ticks are not made up. A 50 ms timer
  // due at 100 and taken at 230 fires next at 280, once instead of three times.
  if (remove) due->due = now + due->elapse;
  return true;
}

void kill_window_timers(ThreadState& t, HWND window) {
  std::erase_if(t.timers, [window](const Timer& timer) { return timer.window == window; });
}

// The procedure must match as well as window and id, so a timer since given another procedure no
// longer vouches for an older message.
bool timer_exists(const ThreadState& t, HWND window, UINT_PTR id, TIMERPROC proc) {
  return std::any_of(t.timers.begin(), t.timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id && timer.proc == proc;
  });
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (std::exchange(zwin::ui::fail_next_set_timer, false)) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  auto t = current_thread();
  UiLock lock(ui_mutex());
  if (window != 0) {
    Window* w = window_of(window);
    if (w == nullptr) return 0;
    if (w->thread_id != t->thread_id) return zwin::fail(ERROR_ACCESS_DENIED), 0;
  }
  // An interval of 0 becomes the minimum. The upper bound keeps the due time within the range
  // where the signed difference in until() still reads as the future.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  DWORD now = GetTickCount();
  if (window == 0) {
    // Without a window, the id only counts if it names an existing timer of this thread, which is
    // then reset. Otherwise it is replaced: asking for 5 when no such timer exists returns a newly
    // made id.
    auto it = std::find_if(t->timers.begin(), t->timers.end(),
                           [id](const Timer& timer) { return timer.window == 0 && timer.id == id && id != 0; });
    if (it == t->timers.end()) {
      // A new id that no timer of the thread uses.
      do {
        id = ++t->next_timer_id;
        if (t->next_timer_id == 0) t->next_timer_id = 0x7FF0;
      } while (std::any_of(t->timers.begin(), t->timers.end(),
                           [id](const Timer& timer) { return timer.window == 0 && timer.id == id; }));
      t->timers.push_back(Timer{0, id, elapse, proc, now + elapse});
    } else {
      it->elapse = elapse;
      it->proc = proc;
      it->due = now + elapse;
    }
    wake_thread(*t);
    return id;
  }
  auto it = std::find_if(t->timers.begin(), t->timers.end(),
                         [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  if (it == t->timers.end()) {
    t->timers.push_back(Timer{window, id, elapse, proc, now + elapse});
  } else {
    it->elapse = elapse;
    it->proc = proc;
    it->due = now + elapse;
  }
  wake_thread(*t);
  // A window timer may have the id 0, but returning 0 would read as failure, so 1 is returned. The
  // timer is still stored, and must be killed, under 0.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::shared_ptr<ThreadState> t;
  UiLock lock(ui_mutex());
  if (window != 0) {
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    t = w->thread.lock();
  } else {
    t = current_thread();
  }
  if (!t) return FALSE;
  auto before = t->timers.size();
  std::erase_if(t->timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  // An unchanged size means no timer had this window and id, which is reported as a failure.
  if (t->timers.size() == before) return zwin::fail(ERROR_INVALID_PARAMETER);
  return TRUE;
}

}  // extern "C"

void zwin_test_fail_next_set_timer() { zwin::ui::fail_next_set_timer = true; }
