// Sending, posting and taking messages.

#include <algorithm>
#include <chrono>

#include "../display_link.h"
#include "../windows/caption_drag.h"
#include "other_processes.h"
#include "../ui_core.h"
#include "win/ui/input_wait.h"
#include "win/sync.h"
#include "win/error.h"
#include "win/system.h"
#include "win/time.h"

namespace zwin::ui {

// Messages reach a thread along two paths: a send to another thread's window goes into that
// thread's sent list and holds the sender until the result is back, while a post goes into its
// posted list. GetMessageA, PeekMessageA and the waiting calls share try_take, which serves sends
// first, then looks for posted messages, quit, paint and due timers in that order; wait_for_input
// sleeps when nothing is found. Windows and timers are read under ui_mutex, the queues under each
// thread's own mutex, and window procedures run with neither lock taken here. DispatchMessageA
// hands a taken message to its procedure.
uint64_t tick_now() { return GetTickCount(); }

namespace {

constexpr DWORD ERROR_INVALID_THREAD_ID_ = 1444;

// Both bounds zero mean no filter at all. With first 10 and last 20, 15 passes; with first 20 and
// last 10, 25 and 5 pass but 15 does not.
bool in_range(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return message >= first && message <= last;
  // A reversed range takes everything outside it.
  return message >= first || message <= last;
}

bool matches(const MSG& m, HWND filter, UINT first, UINT last) {
  // A filter of -1 asks for thread messages only, those with no window; 0 takes messages of every
  // window and of none.
  if (filter == static_cast<HWND>(-1)) {
    if (m.hwnd != 0) return false;
  } else if (filter != 0 && m.hwnd != filter) {
    return false;
  }
  return in_range(m.message, first, last);
}

MSG make_msg(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = GetTickCount();
  m.pt = cursor_position();
  return m;
}

// The procedure is copied out under the lock and called after it is released, because it may run
// for long or call back into the message functions. A window destroyed since the send yields 0.
LRESULT call_local(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return 0;
    proc = w->proc;
  }
  return proc != nullptr ? proc(window, message, wparam, lparam) : 0;
}

// The message is shared between both threads: the target fills in the result and sets done, and
// the sender sleeps until it sees that.
LRESULT send_across(const std::shared_ptr<ThreadState>& target, HWND window, UINT message, WPARAM wparam,
                    LPARAM lparam) {
  auto me = current_thread();
  auto m = std::make_shared<SentMessage>();
  m->window = window;
  m->message = message;
  m->wparam = wparam;
  m->lparam = lparam;
  m->sender = me;
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    // Tested under the same lock as the push below, so a thread already marked as ended gets
    // nothing queued and the sender does not wait for it.
    if (!target->alive) return 0;
    target->sent.push_back(m);
    signal_thread(*target);
  }
  display_flush();  // what the caller drew shows while it waits
  std::unique_lock<std::mutex> lock(me->mutex);
  while (!m->done) {
    // While waiting, this thread still answers sends made to it. Without this, two threads sending
    // to each other would both wait forever. The lock is dropped because the procedures called may
    // need it, and done is tested again afterwards.
    if (!me->sent.empty()) {
      lock.unlock();
      serve_sent_messages(*me);
      lock.lock();
      continue;
    }
    // Passing false leaves the watched descriptors out of the poll, so a thread waiting on a send
    // gets no descriptor messages posted meanwhile.
    block_thread(*me, lock, -1, false);
  }
  return m->result;
}

// Raw input at the front of what the caller may take is routed now, when
// the messages before it have been handled.
enum class Take { kNone, kMessage, kRouted };

Take take_posted(ThreadState& t, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  Queued raw;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto it = t.posted.begin(); it != t.posted.end(); ++it) {
      // A raw entry ends the scan even if a later message would match, since routing it may
      // produce a message that belongs ahead of that one. It is copied out and erased here, on a
      // peek too, and routed once the lock is released.
      if (it->raw) {
        raw = *it;
        t.posted.erase(it);
        break;
      }
      if (!matches(it->msg, filter, first, last)) continue;
      *out = it->msg;
      if (remove) {
        t.posted.erase(it);
        // Clears the posted mark of the watched descriptor this message came from, so that it is
        // polled again. A peek leaves the mark, as the message is still queued.
        if (!t.watched.empty()) note_taken(t, *out);
      }
      return Take::kMessage;
    }
  }
  if (!raw.raw) return Take::kNone;
  MSG routed{};
  if (route_input(t, raw.input, &routed)) {
    Queued q;
    q.msg = routed;
    std::lock_guard<std::mutex> lock(t.mutex);
    // The routed message goes to the front, before anything queued behind the raw input. It is not
    // returned directly: the caller loops, and the next scan puts it through the filter like any
    // other.
    t.posted.push_front(q);
  }
  return Take::kRouted;
}

bool is_key_message(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// One attempt at a message without waiting.
bool try_take(ThreadState& t, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  for (;;) {
    // Repeated on every pass, so sends are answered before each look at the queue, even when the
    // caller's filter matches nothing.
    serve_sent_messages(t);
    Take got = take_posted(t, out, filter, first, last, remove);
    if (got == Take::kRouted) continue;
    if (got == Take::kMessage) {
      if (is_key_message(out->message)) {
        if (remove) {
          UiLock lock(ui_mutex());
          note_key_message(t, *out);
        }
        // A true result means a hook swallowed the key, so the loop goes on to the next message.
        // With remove set, the message has already left the queue.
        if (run_keyboard_hooks(t.thread_id, *out, remove)) {
          if (!remove) {
            // A hook that swallows the key on a peek still loses it.
            std::lock_guard<std::mutex> lock(t.mutex);
            // The lock was released since the peek, so the message is searched for again by its
            // contents rather than through a kept iterator. Only the first equal entry goes.
            for (auto it = t.posted.begin(); it != t.posted.end(); ++it) {
              if (!it->raw && it->msg.hwnd == out->hwnd && it->msg.message == out->message &&
                  it->msg.wParam == out->wParam && it->msg.lParam == out->lParam) {
                t.posted.erase(it);
                break;
              }
            }
          }
          continue;
        }
      }
      break;
    }
    {
      std::lock_guard<std::mutex> lock(t.mutex);
      // WM_QUIT comes whatever the filter.
      if (t.quit) {
        *out = make_msg(0, WM_QUIT, static_cast<WPARAM>(t.quit_code), 0);
        // A peek leaves the flag set, so quit is reported again until a removing call takes it.
        // This path returns before the time and position are recorded below.
        if (remove) t.quit = false;
        return true;
      }
    }
    UiLock lock(ui_mutex());
    // Paint and timer messages are made on demand and come only when no posted message matches and
    // no quit is pending.
    if (in_range(WM_PAINT, first, last)) {
      HWND p = next_paint_window(t);
      if (p != 0 && (filter == 0 || filter == p)) {
        *out = make_msg(p, WM_PAINT, 0, 0);
        break;
      }
    }
    if (in_range(WM_TIMER, first, last) && filter != static_cast<HWND>(-1) && take_due_timer(t, out, remove)) {
      if (filter == 0 || filter == out->hwnd) break;
    }
    return false;
  }
  UiLock lock(ui_mutex());
  // GetMessageTime and GetMessagePos report the last message removed; a peek leaves them alone.
  if (remove) {
    t.message_time = out->time;
    t.message_pos = out->pt;
  }
  return true;
}

// Waits until something may be there; moves a set test clock to the next
// timer instead of sleeping for it.
// With `extra_ready`, true when the wait polled the extra descriptors and
// wrote what it found there.
bool wait_for_input(ThreadState& t, std::span<const int> extra = {}, int limit_ms = -1,
                    std::span<short> extra_ready = {}) {
  bool looked = false;
  display_flush();  // what the thread drew shows while it waits
  uint64_t due;
  {
    UiLock lock(ui_mutex());
    due = next_timer_due(t);
  }
  std::unique_lock<std::mutex> lock(t.mutex);
  // Checked under the thread's mutex, which block_thread releases only after marking the thread as
  // waiting. A message queued before this is seen here, and one queued later writes the eventfd
  // and ends the poll.
  if (!t.posted.empty() || !t.sent.empty() || t.quit) return false;
  // The caller's limit wins when it ends before the next timer. With a timer due in 500 ms and a
  // limit of 200, the wait is 200; with one due in 50, the timer branch below waits 50.
  if (due == UINT64_MAX || (limit_ms >= 0 && due > static_cast<uint64_t>(limit_ms))) {
    block_thread(t, lock, limit_ms, true, extra, extra_ready, &looked);
    return looked;
  }
  DWORD start = GetTickCount();
  DWORD wait_ms = static_cast<DWORD>(std::min<uint64_t>(due, INT32_MAX));
  if (wait_ms == 0) return false;
  auto real_start = std::chrono::steady_clock::now();
  if (!block_thread(t, lock, static_cast<int>(wait_ms), true, extra, extra_ready, &looked)) {
    lock.unlock();
    auto real = std::chrono::steady_clock::now() - real_start;
    DWORD now = GetTickCount();
    // Real time passed but the tick count stood still, so the clock is a set one. Sleep then moves
    // it to the timer's due time; otherwise the timer would never come due.
    if (now == start && real >= std::chrono::milliseconds(1)) {
      Sleep(wait_ms);
      looked = false;  // what poll found is older than the sleep
    }
  }
  return looked;
}

}  // namespace

// Takes one message at a time and calls its procedure with no lock held, so the procedure may
// itself send, post or take messages.
void serve_sent_messages(ThreadState& t) {
  for (;;) {
    std::shared_ptr<SentMessage> m;
    {
      std::lock_guard<std::mutex> lock(t.mutex);
      if (t.sent.empty()) return;
      m = t.sent.front();
      t.sent.pop_front();
    }
    {
      UiLock lock(ui_mutex());
      // A count rather than a flag, because a procedure can serve further sends before it returns.
      // InSendMessage stays true until the outermost one ends.
      ++t.in_send;
    }
    LRESULT result = call_local(m->window, m->message, m->wparam, m->lparam);
    {
      UiLock lock(ui_mutex());
      --t.in_send;
    }
    if (m->sender) {
      // The result and done are written under the sender's mutex, the one send_across holds while
      // it tests done, so the sender cannot see done without the result.
      std::lock_guard<std::mutex> lock(m->sender->mutex);
      m->result = result;
      m->done = true;
      signal_thread(*m->sender);
    }
  }
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  std::shared_ptr<ThreadState> target;
  DWORD me = GetCurrentThreadId();
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return 0;
    proc = w->proc;
    if (w->thread_id != 0 && w->thread_id != me) {
      target = w->thread.lock();
      if (!target) return 0;
    }
  }
  if (target) return send_across(target, window, message, wparam, lparam);
  return proc != nullptr ? proc(window, message, wparam, lparam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == 0) return PostThreadMessageA(GetCurrentThreadId(), message, wparam, lparam);
  // Windows of other processes are tried first. A true return means the handle named one, and
  // posted then holds the outcome.
  if (BOOL posted = FALSE; zwin::ui::post_to_other_process(window, message, wparam, lparam, &posted)) return posted;
  std::shared_ptr<ThreadState> target;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    if (w->thread_id == 0) return TRUE;  // the desktop takes nothing
    target = w->thread.lock();
  }
  if (!target) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE);
  Queued q;
  q.msg = make_msg(window, message, wparam, lparam);
  post_to(*target, q);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<ThreadState> target;
  if (thread == GetCurrentThreadId()) {
    target = current_thread();
  } else {
    UiLock lock(ui_mutex());
    target = thread_state(thread);
  }
  if (!target) return zwin::fail(ERROR_INVALID_THREAD_ID_);
  Queued q;
  q.msg = make_msg(0, message, wparam, lparam);
  post_to(*target, q);
  return TRUE;
}

void PostQuitMessage(int code) {
  auto t = current_thread();
  std::lock_guard<std::mutex> lock(t->mutex);
  t->quit = true;
  t->quit_code = code;
  signal_thread(*t);
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
  // The comma drops what fail returns, so the caller gets -1, distinct from the 0 that means
  // WM_QUIT.
  if (msg == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), -1;
  auto t = current_thread();
  for (;;) {
    if (try_take(*t, msg, window, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    wait_for_input(*t);
  }
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (msg == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  auto t = current_thread();
  const bool take = (remove & PM_REMOVE) != 0;
  if (try_take(*t, msg, window, first, last, take)) return TRUE;
  // A watched descriptor that became readable meanwhile counts as a message.
  return poll_watched(*t) && try_take(*t, msg, window, first, last, take) ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask) {
  if ((count > 0 && handles == nullptr) || count > MAXIMUM_WAIT_OBJECTS || (wait_all && count > 1)) {
    zwin::fail(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<int> fds;
  for (DWORD i = 0; i < count; ++i) {
    const int fd = zwin::sync_descriptor(handles[i]);
    if (fd < 0) return WAIT_FAILED;
    fds.push_back(fd);
  }
  auto t = current_thread();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    for (DWORD i = 0; i < count; ++i) {
      // Handles are tried in order and before messages, so the lowest ready index wins and a
      // message is reported, as count, only when no handle could be taken.
      if (zwin::sync_try_take(handles[i])) return WAIT_OBJECT_0 + i;
    }
    MSG m;
    if (wake_mask != 0 && (try_take(*t, &m, 0, 0, 0, false) || (poll_watched(*t) && try_take(*t, &m, 0, 0, 0, false))))
      return WAIT_OBJECT_0 + count;
    int limit = -1;
    if (milliseconds != INFINITE) {
      // Rounded up: a wait of 1 ms still waits once part of it has passed.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return WAIT_TIMEOUT;
      limit = static_cast<int>(std::min<long long>(left, INT32_MAX));
    }
    wait_for_input(*t, fds, limit);
  }
}

BOOL zwin_wait_input_or_descriptors(const int* fds, DWORD count, DWORD milliseconds, SHORT* ready) {
  const size_t n = fds == nullptr ? 0 : count;
  if (ready != nullptr) std::fill_n(ready, n, SHORT{0});
  auto t = current_thread();
  MSG m;
  if (try_take(*t, &m, 0, 0, 0, false)) return FALSE;
  const int limit = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, INT32_MAX));
  const bool looked = wait_for_input(*t, std::span<const int>(fds, n), limit,
                                     ready != nullptr ? std::span<short>(ready, n) : std::span<short>());
  // Without a ready array the answer is FALSE even if the poll ran, as there was nowhere to write
  // what it found.
  return ready != nullptr && looked ? TRUE : FALSE;
}

BOOL WaitMessage(void) {
  auto t = current_thread();
  MSG m;
  if (try_take(*t, &m, 0, 0, 0, false)) return TRUE;
  wait_for_input(*t);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool known;
    {
      auto t = current_thread();
      UiLock lock(ui_mutex());
      // The timer must still exist with this same procedure, so a tick queued before KillTimer
      // does nothing.
      known = timer_exists(*t, msg->hwnd, msg->wParam, proc);
    }
    // A forged tick never calls an address it names.
    if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == 0) return 0;
  WNDPROC proc;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(msg->hwnd);
    if (w == nullptr) return 0;
    if (w->thread_id != GetCurrentThreadId()) return zwin::fail(ERROR_WINDOW_OF_OTHER_THREAD), 0;
    proc = w->proc;
  }
  if (caption_drag_takes(msg->hwnd, msg->message, msg->wParam)) return 0;
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc != nullptr ? proc(window, message, wparam, lparam) : 0;
}

BOOL InSendMessage(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return t->in_send > 0 ? TRUE : FALSE;
}

DWORD GetMessageTime(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return t->message_time;
}

DWORD GetMessagePos(void) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return static_cast<DWORD>(MAKELONG(t->message_pos.x, t->message_pos.y));
}

}  // extern "C"
