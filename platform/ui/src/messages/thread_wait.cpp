// How a thread waits for its messages: in poll(), on an eventfd other
// threads write when they give it something, and on the file descriptors it
// watches, so a thread that serves a socket reads it itself.

#include <errno.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "../ui_core.h"
#include "win/error.h"
#include "win/time.h"

namespace zwin::ui {

namespace {

// Without an eventfd (none left) the thread still wakes, in short steps.
constexpr int kFallbackStep = 10;

WatchedDescriptor* watched_of(ThreadState& t, int fd) {
  for (WatchedDescriptor& w : t.watched) {
    if (w.fd == fd) return &w;
  }
  return nullptr;
}

// Makes the thread's poll set; the watched descriptors follow the eventfd.
// The extra descriptors come last; no watch answers to them.
void fill_poll_set(ThreadState& t, bool watched, std::span<const int> extra) {
  t.poll_set.clear();
  t.poll_set.push_back(pollfd{t.wake_fd, POLLIN, 0});
  if (watched && !t.watch_held) {
    for (const WatchedDescriptor& w : t.watched) {
      if (!w.posted) t.poll_set.push_back(pollfd{w.fd, POLLIN, 0});
    }
  }
  for (int fd : extra) t.poll_set.push_back(pollfd{fd, POLLIN, 0});
}

// Posts the message of every watched descriptor poll found ready (readable,
// hung up or in error); one that is no descriptor any more is dropped.
void post_ready(ThreadState& t, DWORD time, POINT pt) {
  for (size_t i = 1; i < t.poll_set.size(); ++i) {
    const pollfd& p = t.poll_set[i];
    if (p.revents == 0) continue;
    if (p.revents & POLLNVAL) {
      if (watched_of(t, p.fd) == nullptr) continue;
      std::erase_if(t.watched, [&](const WatchedDescriptor& w) { return w.fd == p.fd; });
      continue;
    }
    WatchedDescriptor* w = watched_of(t, p.fd);
    if (w == nullptr || !t.alive) continue;
    w->posted = true;
    Queued q;
    q.msg.hwnd = w->window;
    q.msg.message = w->message;
    q.msg.wParam = static_cast<WPARAM>(w->fd);
    q.msg.time = time;
    q.msg.pt = pt;
    t.posted.push_back(q);
  }
}

}  // namespace

ThreadState::ThreadState() : wake_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ThreadState::~ThreadState() {
  if (wake_fd >= 0) ::close(wake_fd);
}

void signal_thread(ThreadState& t) {
  if (!t.waiting || t.wake_fd < 0) return;
  const uint64_t one = 1;
  while (::write(t.wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool block_thread(ThreadState& t, std::unique_lock<std::mutex>& lock, int ms, bool watched, std::span<const int> extra,
                  std::span<short> extra_ready, bool* looked) {
  fill_poll_set(t, watched, extra);
  const bool stepped = t.wake_fd < 0 && (ms < 0 || ms > kFallbackStep);
  t.waiting = true;
  lock.unlock();
  const int n = ::poll(t.poll_set.data(), t.poll_set.size(), stepped ? kFallbackStep : ms);
  DWORD time = 0;
  POINT pt{};
  if (n > 1 || (n == 1 && t.poll_set[0].revents == 0)) {
    time = GetTickCount();
    pt = cursor_position();
  }
  if (n >= 0 && extra_ready.size() == extra.size()) {
    const size_t first = t.poll_set.size() - extra.size();
    for (size_t i = 0; i < extra.size(); ++i) extra_ready[i] = t.poll_set[first + i].revents;
    if (looked != nullptr) *looked = true;
  }
  lock.lock();
  t.waiting = false;
  if (n <= 0) return stepped;
  if (t.poll_set[0].revents != 0) {
    uint64_t count;
    (void)!::read(t.wake_fd, &count, sizeof count);
  }
  post_ready(t, time, pt);
  return true;
}

bool poll_watched(ThreadState& t) {
  if (t.watch_held || t.watched.empty()) return false;
  std::unique_lock<std::mutex> lock(t.mutex);
  const size_t before = t.posted.size();
  block_thread(t, lock, 0, true);
  return t.posted.size() != before;
}

void note_taken(ThreadState& t, const MSG& msg) {
  for (WatchedDescriptor& w : t.watched) {
    if (w.posted && w.window == msg.hwnd && w.message == msg.message && static_cast<WPARAM>(w.fd) == msg.wParam) {
      w.posted = false;
    }
  }
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

BOOL zwin_watch_descriptor(int fd, HWND window, UINT message) {
  if (fd < 0) return zwin::fail(ERROR_INVALID_PARAMETER);
  {
    UiLock lock(ui_mutex());
    Window* w = window_of(window);
    if (w == nullptr) return FALSE;
    if (w->thread_id != GetCurrentThreadId()) return zwin::fail(ERROR_WINDOW_OF_OTHER_THREAD);
  }
  auto t = current_thread();
  if (WatchedDescriptor* w = watched_of(*t, fd)) {
    *w = WatchedDescriptor{fd, window, message, false};
  } else {
    t->watched.push_back(WatchedDescriptor{fd, window, message, false});
  }
  return TRUE;
}

void zwin_unwatch_descriptor(int fd) {
  auto t = current_thread();
  std::erase_if(t->watched, [fd](const WatchedDescriptor& w) { return w.fd == fd; });
}

void zwin_hold_descriptors(BOOL hold) { current_thread()->watch_held = hold != FALSE; }

}  // extern "C"
