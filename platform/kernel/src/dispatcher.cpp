// Waits on the platform clock. While a test has set the clock nothing moves
// it but the test, stalls and this dispatcher: once no thread of the kernel
// host runs, the clock jumps to the earliest deadline, so long waits cost no
// real time and run in the same order as they would in real time.

#include "dispatcher.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "win/clock.h"
#include "win/kernel/host.h"

namespace zwin::kernel {
namespace {

thread_local int scope_depth = 0;
thread_local KIRQL thread_irql = PASSIVE_LEVEL;

// 100-ns units between 1601 and 1970, for absolute timeouts.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

uint32_t* word_of(std::atomic<uint32_t>* signal) { return reinterpret_cast<uint32_t*>(signal); }

// Sleeps while the word still holds `seen`, at most `micros` when given;
// may also return early, so callers look again.
void sleep_on(std::atomic<uint32_t>& signal, uint32_t seen, std::optional<uint64_t> micros) {
  timespec relative{};
  if (micros) {
    relative.tv_sec = static_cast<time_t>(*micros / 1'000'000);
    relative.tv_nsec = static_cast<long>(*micros % 1'000'000) * 1000;
  }
  ::syscall(SYS_futex, word_of(&signal), FUTEX_WAIT_PRIVATE, seen, micros ? &relative : nullptr, nullptr, 0);
}

}  // namespace

KIRQL& current_irql() { return thread_irql; }

Dispatcher& Dispatcher::get() {
  static auto* dispatcher = new Dispatcher;  // threads may wait during exit
  return *dispatcher;
}

Dispatcher::Dispatcher() { clock::add_listener(&Dispatcher::on_clock, this); }

bool Dispatcher::thread_counted() const { return scope_depth > 0; }

void Dispatcher::enter() {
  if (scope_depth++ > 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ++running_;
}

void Dispatcher::reserve() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++running_;
}

void Dispatcher::enter_reserved() { ++scope_depth; }

void Dispatcher::leave() {
  if (--scope_depth > 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  --running_;
  jump_if_idle(lock);
}

void Dispatcher::add_timed(WaitBlock& block) {
  block.next_timed = timed_;
  block.prev_timed = nullptr;
  if (timed_ != nullptr) timed_->prev_timed = &block;
  timed_ = &block;
}

void Dispatcher::remove_timed(WaitBlock& block) {
  if (block.prev_timed != nullptr) {
    block.prev_timed->next_timed = block.next_timed;
  } else if (timed_ == &block) {
    timed_ = block.next_timed;
  }
  if (block.next_timed != nullptr) block.next_timed->prev_timed = block.prev_timed;
  block.next_timed = block.prev_timed = nullptr;
}

void Dispatcher::end_wait(WaitBlock& block, bool satisfied, Wakes* wakes) {
  if (block.ended.load(std::memory_order_relaxed)) return;
  block.satisfied = satisfied;
  list_remove(&block.link);  // a wait that ended takes no signal
  if (block.counted) ++running_;  // runs again from now, before it is scheduled
  if (block.deadline) remove_timed(block);
  block.signal.fetch_add(1, std::memory_order_relaxed);
  if (wakes != nullptr) wakes->add(&block.signal);
  block.ended.store(true, std::memory_order_release);  // the last touch: the waiter may leave
}

void Dispatcher::wake(WaitBlock& block, Wakes& wakes) { end_wait(block, true, &wakes); }

void Dispatcher::jump_if_idle(std::unique_lock<std::mutex>& lock) {
  if (running_ > 0 || timed_ == nullptr || !clock::is_set()) return;
  uint64_t earliest = *timed_->deadline;
  for (WaitBlock* b = timed_->next_timed; b != nullptr; b = b->next_timed) earliest = std::min(earliest, *b->deadline);
  lock.unlock();
  clock::advance_to_us(earliest);  // the listener ends the waits now due
  lock.lock();
}

void Dispatcher::on_clock(void* self) {
  auto* d = static_cast<Dispatcher*>(self);
  Wakes wakes;
  std::lock_guard<std::mutex> lock(d->mutex_);
  uint64_t now = clock::now_us();
  for (WaitBlock* b = d->timed_; b != nullptr;) {
    WaitBlock* next = b->next_timed;
    if (*b->deadline <= now) {
      d->end_wait(*b, false, &wakes);
    } else {
      b->signal.fetch_add(1, std::memory_order_relaxed);  // the clock may have changed its kind: look again
      wakes.add(&b->signal);
    }
    b = next;
  }
}

bool Dispatcher::block(std::unique_lock<std::mutex>& lock, WaitBlock& block) {
  block.counted = thread_counted();
  if (block.counted) --running_;
  if (block.deadline) add_timed(block);
  for (;;) {
    uint64_t now = clock::now_us();
    if (block.deadline && *block.deadline <= now) end_wait(block, false, nullptr);
    if (!block.ended.load(std::memory_order_relaxed) && clock::is_set()) jump_if_idle(lock);
    if (block.ended.load(std::memory_order_relaxed)) break;
    // A set clock ends timed waits through on_clock; a running one by the
    // sleep's own limit.
    std::optional<uint64_t> limit;
    if (block.deadline && !clock::is_set()) limit = *block.deadline - now;
    uint32_t seen = block.signal.load(std::memory_order_relaxed);
    lock.unlock();
    sleep_on(block.signal, seen, limit);
    // Ended: nobody touches the block any more, and the lock is not needed.
    if (block.ended.load(std::memory_order_acquire)) return block.satisfied;
    lock.lock();
  }
  bool satisfied = block.satisfied;
  lock.unlock();
  return satisfied;
}

Wakes::~Wakes() {
  for (size_t i = 0; i < count_; ++i) {
    ::syscall(SYS_futex, word_of(inline_[i]), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
  for (std::atomic<uint32_t>* word : more_) ::syscall(SYS_futex, word_of(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Wakes::add(std::atomic<uint32_t>* word) {
  if (count_ < kInline) {
    inline_[count_++] = word;
  } else {
    more_.push_back(word);
  }
}

std::optional<uint64_t> deadline_of(const LARGE_INTEGER* timeout) {
  if (timeout == nullptr) return std::nullopt;
  uint64_t now = clock::now_us();
  int64_t value = timeout->QuadPart;
  if (value <= 0) return now + static_cast<uint64_t>(-(value / 10));
  // Absolute system time (see KeQuerySystemTime).
  int64_t at = (value - kUnixEpochIn100ns) / 10;
  return at <= static_cast<int64_t>(now) ? now : static_cast<uint64_t>(at);
}

void list_init(LIST_ENTRY* head) { head->Flink = head->Blink = head; }
bool list_empty(const LIST_ENTRY* head) { return head->Flink == head || head->Flink == nullptr; }
void list_push_back(LIST_ENTRY* head, LIST_ENTRY* entry) {
  entry->Blink = head->Blink;
  entry->Flink = head;
  head->Blink->Flink = entry;
  head->Blink = entry;
}
void list_remove(LIST_ENTRY* entry) {
  if (entry->Flink == nullptr) return;
  entry->Blink->Flink = entry->Flink;
  entry->Flink->Blink = entry->Blink;
  entry->Flink = entry->Blink = nullptr;
}
LIST_ENTRY* list_pop_front(LIST_ENTRY* head) {
  if (list_empty(head)) return nullptr;
  LIST_ENTRY* entry = head->Flink;
  list_remove(entry);
  return entry;
}

ThreadScope::ThreadScope() { Dispatcher::get().enter(); }
ThreadScope::~ThreadScope() { Dispatcher::get().leave(); }

}  // namespace zwin::kernel

// System time on the platform clock: it moves with the set clock of tests.
extern "C" void KeQuerySystemTime(PLARGE_INTEGER time) {
  if (time == nullptr) return;
  time->QuadPart = zwin::kernel::kUnixEpochIn100ns + static_cast<LONGLONG>(zwin::clock::now_us()) * 10;
}
