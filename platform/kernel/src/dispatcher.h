#pragma once
// The kernel host's dispatcher: one lock over every waitable object, the
// count of its running threads, and waits that end by a wake or by a
// deadline on the platform clock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "win/kernel/ke.h"

namespace zwin::kernel {

// A waiting thread; lives in its frame for the wait. Others touch it only
// under the dispatcher's lock, and the store that ends the wait is the last
// touch: the waiter may leave as soon as it sees it.
struct WaitBlock {
  LIST_ENTRY link{};            // in the object's wait list (or unlinked)
  std::atomic<uint32_t> signal{0};  // the word the thread sleeps on; moves at every wake-up
  std::atomic<bool> ended{false};   // by a wake or a deadline
  bool satisfied = false;       // by a wake
  bool counted = false;         // the thread counts as running when not waiting
  std::optional<uint64_t> deadline;  // platform clock, microseconds
  WaitBlock* next_timed = nullptr;
  WaitBlock* prev_timed = nullptr;
};

// Threads to wake once the dispatcher's lock is let go, so that a woken
// thread does not run straight into the lock its waker still holds. Declare
// it before the lock: it wakes them when it goes, after the lock.
class Wakes {
 public:
  Wakes() = default;
  Wakes(const Wakes&) = delete;
  Wakes& operator=(const Wakes&) = delete;
  ~Wakes();
  void add(std::atomic<uint32_t>* word);

 private:
  static constexpr size_t kInline = 4;
  std::atomic<uint32_t>* inline_[kInline] = {};
  size_t count_ = 0;
  std::vector<std::atomic<uint32_t>*> more_;
};

class Dispatcher {
 public:
  static Dispatcher& get();
  std::mutex& mutex() { return mutex_; }

  // Blocks until the block is woken or its deadline passes; true when woken
  // by wake(). Caller holds the lock through `lock`; it is let go on return.
  bool block(std::unique_lock<std::mutex>& lock, WaitBlock& block);
  // Ends a wait; caller holds the lock, and `wakes` wakes the thread after it.
  void wake(WaitBlock& block, Wakes& wakes);

  // Running threads.
  void enter();
  void leave();
  // A thread about to be started counts as running from now; the thread
  // takes the count over with enter_reserved (so the clock cannot jump while
  // it is being scheduled).
  void reserve();
  void enter_reserved();
  bool thread_counted() const;

 private:
  Dispatcher();
  void add_timed(WaitBlock& block);
  void remove_timed(WaitBlock& block);
  void end_wait(WaitBlock& block, bool satisfied, Wakes* wakes);
  // With the set clock and no running thread, moves the clock to the
  // earliest deadline; may drop and retake the lock.
  void jump_if_idle(std::unique_lock<std::mutex>& lock);
  static void on_clock(void* self);

  std::mutex mutex_;
  int running_ = 0;
  WaitBlock* timed_ = nullptr;  // waits with a deadline
};

// Relative or absolute kernel timeout (100-ns units) to a deadline on the
// platform clock; none for a null timeout.
std::optional<uint64_t> deadline_of(const LARGE_INTEGER* timeout);

// Intrusive list helpers.
void list_init(LIST_ENTRY* head);
bool list_empty(const LIST_ENTRY* head);
void list_push_back(LIST_ENTRY* head, LIST_ENTRY* entry);
void list_remove(LIST_ENTRY* entry);
LIST_ENTRY* list_pop_front(LIST_ENTRY* head);

// The current thread's level.
KIRQL& current_irql();

}  // namespace zwin::kernel
