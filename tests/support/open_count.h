#pragma once
// How many times a file is opened while some work runs, by the file's
// inotify events. Reads and closes are watched as well: the kernel merges
// an event into the one before it when the two are alike, so only opens
// with something between them would count apart (two opens in a row, with
// no read or close between, count as one).

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace ztest {

template <class Work>
int opens_of(const std::string& native, Work&& work) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return -1;
  if (::inotify_add_watch(watch, native.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE) < 0) {
    ::close(watch);
    return -1;
  }
  work();
  int opens = 0;
  alignas(inotify_event) char events[8192];
  for (;;) {
    const ssize_t got = ::read(watch, events, sizeof events);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_OPEN) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  return opens;
}

}  // namespace ztest
