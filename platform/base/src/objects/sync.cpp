// Events and threads over eventfds: an object is signalled while its
// counter is not 0, so poll() waits for it beside other descriptors.

#include "win/sync.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "win/error.h"
#include "win/kernel_object.h"
#include "win/system.h"

namespace zwin {
namespace {

// Implements Win32 events and threads as kernel objects that own an eventfd. The handle functions
// look the object up by kind, and the shared pointer they receive keeps its descriptor open during
// the call. Waiting is a loop of non-blocking takes with poll() between them; sync_descriptor and
// sync_try_take give other code those two halves. A thread is a manual-reset object that is set
// once, after its exit code is stored.
class Signal : public KernelObject {
 public:
  explicit Signal(bool manual) : manual_(manual), fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Signal() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void set() {
    const uint64_t one = 1;
    // Sets add up in the counter, but one read empties it: two sets before a wait release one
    // auto-reset waiter, not two.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  void reset() {
    uint64_t count;
    // On a counter of 0 the non-blocking read fails with EAGAIN, which ends the loop, so resetting
    // an unsignalled object returns at once.
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
  // A manual-reset object stays signalled; an auto-reset one is taken by
  // the one reader that empties its counter.
  bool try_take() {
    // Polling with a timeout of 0 looks at the counter without reading it, so every waiter sees
    // the signal.
    if (manual_) {
      pollfd p{fd_, POLLIN, 0};
      return ::poll(&p, 1, 0) == 1;
    }
    uint64_t count;
    return ::read(fd_, &count, sizeof count) == sizeof count;
  }

 private:
  bool manual_;
  int fd_;
};

class Thread final : public Signal {
 public:
  Thread() : Signal(true) {}
  // Atomic because the new thread writes it while GetExitCodeThread may be reading it.
  std::atomic<DWORD> exit_code{STILL_ACTIVE};
};

std::shared_ptr<Signal> signal_of(HANDLE handle) {
  const uint32_t kind = zwin_handle_kind(handle);
  if (kind != ZWIN_KIND_EVENT && kind != ZWIN_KIND_THREAD) {
    fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return kernel_object_as<Signal>(handle, kind);
}

std::shared_ptr<Signal> event_of(HANDLE handle) { return kernel_object_as<Signal>(handle, ZWIN_KIND_EVENT); }

}  // namespace

int sync_descriptor(HANDLE handle) {
  const std::shared_ptr<Signal> s = signal_of(handle);
  // The object still owns the descriptor and closes it in its destructor, so the caller must not
  // close it or use it after the object is gone.
  return s != nullptr ? s->fd() : -1;
}

bool sync_try_take(HANDLE handle) {
  const std::shared_ptr<Signal> s = signal_of(handle);
  return s != nullptr && s->try_take();
}

}  // namespace zwin

using namespace zwin;

extern "C" {

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  if (name != nullptr) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto event = std::make_shared<Signal>(manual_reset != FALSE);
  if (!event->ok()) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (initial_state) event->set();
  return open_kernel_handle(ZWIN_KIND_EVENT, event);
}

BOOL SetEvent(HANDLE handle) {
  const std::shared_ptr<Signal> e = event_of(handle);
  if (e == nullptr) return FALSE;
  e->set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  const std::shared_ptr<Signal> e = event_of(handle);
  if (e == nullptr) return FALSE;
  e->reset();
  return TRUE;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD thread_id) {
  if (start == nullptr) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto thread = std::make_shared<Thread>();
  if (!thread->ok()) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Opened before the thread starts, so a failure here leaves no running thread behind.
  const HANDLE handle = open_kernel_handle(ZWIN_KIND_THREAD, thread);
  if (handle == 0) return 0;
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  try {
    // The thread holds its object, so it can signal its end after every
    // handle to it is closed.
    std::thread([thread, start, parameter, started = std::move(started)]() mutable {
      started.set_value(GetCurrentThreadId());
      // The code must be stored before the signal, or a waiter could wake and still read
      // STILL_ACTIVE.
      thread->exit_code = start(parameter);
      thread->set();
    }).detach();
  } catch (const std::system_error&) {
    close_kernel_handle(handle, ZWIN_KIND_THREAD);
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Blocks until the new thread has reported its id; the start routine may already be running, or
  // finished, when this returns.
  const DWORD started_id = id.get();
  if (thread_id != nullptr) *thread_id = started_id;
  return handle;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD code) {
  const auto t = kernel_object_as<Thread>(handle, ZWIN_KIND_THREAD);
  if (t == nullptr || code == nullptr) return fail(ERROR_INVALID_HANDLE);
  *code = t->exit_code;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const std::shared_ptr<Signal> s = signal_of(handle);
  if (s == nullptr) return WAIT_FAILED;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Tried before the clock is checked, so a timeout of 0 still takes an object that is already
    // signalled.
    if (s->try_take()) return WAIT_OBJECT_0;
    int ms = -1;
    if (milliseconds != INFINITE) {
      // Rounded up: a wait of 1 ms still waits once part of it has passed.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WAIT_TIMEOUT;
      // poll() takes an int: a wait of 3,000,000,000 ms is cut to 1,073,741,824 ms and the loop
      // goes round for the rest.
      ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    // Waking is no promise of success: another waiter may empty an auto-reset counter first, and
    // then the loop waits again until the same deadline.
    pollfd p{s->fd(), POLLIN, 0};
    ::poll(&p, 1, ms);
  }
}

}  // extern "C"
