// Spin locks, events and waits.

#include <errno.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "dispatcher.h"
#include "win/clock.h"
#include "win/kernel/ke.h"

namespace zwin::kernel {
namespace {

// A spin lock word: 0 free, 1 held, 2 held with waiters. A thread that finds
// it held sleeps on the word instead of spinning.
void lock_word(PKSPIN_LOCK word) {
  std::atomic_ref<ULONG_PTR> state(*word);
  ULONG_PTR expected = 0;
  if (state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
  if (expected != 2) expected = state.exchange(2, std::memory_order_acquire);
  while (expected != 0) {
    state.wait(2, std::memory_order_relaxed);
    expected = state.exchange(2, std::memory_order_acquire);
  }
}

void unlock_word(PKSPIN_LOCK word) {
  std::atomic_ref<ULONG_PTR> state(*word);
  if (state.exchange(0, std::memory_order_release) == 2) state.notify_one();
}

// The least a stall inside a run sleeps: well inside the millisecond over
// which a run's later stalls catch up, so the run keeps its length.
constexpr std::chrono::microseconds kLeastRunSleep{200};

constexpr UCHAR kEventType[2] = {0, 1};  // notification, synchronization

bool is_synchronization(const DISPATCHER_HEADER& header) { return header.Type == kEventType[SynchronizationEvent]; }

WaitBlock* block_of(LIST_ENTRY* entry) {
  return reinterpret_cast<WaitBlock*>(reinterpret_cast<char*>(entry) - offsetof(WaitBlock, link));
}

}  // namespace
}  // namespace zwin::kernel

using zwin::kernel::Dispatcher;
using zwin::kernel::WaitBlock;

extern "C" {

void KeInitializeSpinLock(PKSPIN_LOCK lock) { *lock = 0; }

KIRQL KfAcquireSpinLock(PKSPIN_LOCK lock) {
  KIRQL old = zwin::kernel::current_irql();
  if (old < DISPATCH_LEVEL) zwin::kernel::current_irql() = DISPATCH_LEVEL;
  zwin::kernel::lock_word(lock);
  return old;
}

void KfReleaseSpinLock(PKSPIN_LOCK lock, KIRQL old_irql) {
  zwin::kernel::unlock_word(lock);
  zwin::kernel::current_irql() = old_irql;
}

void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock) { zwin::kernel::lock_word(lock); }
void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock) { zwin::kernel::unlock_word(lock); }
KIRQL KeGetCurrentIrql(void) { return zwin::kernel::current_irql(); }

void KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state) {
  event->Header.Type = zwin::kernel::kEventType[type == SynchronizationEvent ? 1 : 0];
  event->Header.SignalState = state ? 1 : 0;
  zwin::kernel::list_init(&event->Header.WaitListHead);
}

LONG KeSetEvent(PRKEVENT event, LONG, BOOLEAN) {
  Dispatcher& d = Dispatcher::get();
  zwin::kernel::Wakes wakes;  // after the lock
  std::lock_guard<std::mutex> lock(d.mutex());
  DISPATCHER_HEADER& header = event->Header;
  LONG previous = header.SignalState;
  // A woken waiter may leave at once, and the event may live in its frame:
  // the event is not touched once a wait has ended.
  if (zwin::kernel::is_synchronization(header)) {
    LIST_ENTRY* entry = zwin::kernel::list_pop_front(&header.WaitListHead);
    header.SignalState = entry != nullptr ? 0 : 1;  // a waiter takes the signal
    if (entry != nullptr) d.wake(*zwin::kernel::block_of(entry), wakes);
    return previous;
  }
  header.SignalState = 1;
  LIST_ENTRY woken;
  zwin::kernel::list_init(&woken);
  while (LIST_ENTRY* entry = zwin::kernel::list_pop_front(&header.WaitListHead)) zwin::kernel::list_push_back(&woken, entry);
  while (LIST_ENTRY* entry = zwin::kernel::list_pop_front(&woken)) d.wake(*zwin::kernel::block_of(entry), wakes);
  return previous;
}

LONG KeResetEvent(PRKEVENT event) {
  std::lock_guard<std::mutex> lock(Dispatcher::get().mutex());
  LONG previous = event->Header.SignalState;
  event->Header.SignalState = 0;
  return previous;
}

void KeClearEvent(PRKEVENT event) { KeResetEvent(event); }

LONG KeReadStateEvent(PRKEVENT event) {
  std::lock_guard<std::mutex> lock(Dispatcher::get().mutex());
  return event->Header.SignalState;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER timeout) {
  auto* header = static_cast<DISPATCHER_HEADER*>(object);
  Dispatcher& d = Dispatcher::get();
  std::unique_lock<std::mutex> lock(d.mutex());
  if (header->SignalState > 0) {
    if (zwin::kernel::is_synchronization(*header)) header->SignalState = 0;
    return STATUS_SUCCESS;
  }
  if (timeout != nullptr && timeout->QuadPart == 0) return STATUS_TIMEOUT;
  WaitBlock block;
  block.deadline = zwin::kernel::deadline_of(timeout);
  zwin::kernel::list_push_back(&header->WaitListHead, &block.link);
  return d.block(lock, block) ? STATUS_SUCCESS : STATUS_TIMEOUT;
}

PKTHREAD KeGetCurrentThread(void) {
  // A byte of thread storage gives each thread an address of its own.
  static thread_local char identity;
  return reinterpret_cast<PKTHREAD>(&identity);
}

void KeStallExecutionProcessor(ULONG microseconds) {
  if (zwin::clock::is_set()) {
    // Device models answer register accesses at once, so a poll between
    // stalls needs no other thread to run: the stall only moves the clock.
    zwin::clock::advance_us(microseconds);
    return;
  }
  // A stall sleeps instead of spinning. Each wake-up comes late by the
  // scheduler's delay, which would stretch a driver's run of short stalls
  // (a thousand of 50 us after a bridge reset) to several times its length;
  // so a stall that follows another within a millisecond is timed from where
  // the last one was due to end, and the run lasts as long as its stalls add
  // up to. The thread's timer slack is set to the least, as the default
  // (50 us) is longer than most stalls. A sleep and its wake-up cost the
  // host some tens of microseconds of CPU whatever its length (more on a
  // guest, where every kernel entry is dear), so a stall inside a run that
  // would sleep less than kLeastRunSleep sleeps that long: the run's next
  // stalls find their time already past and return at once, the run still
  // lasting as long as its stalls add up to, with a sleep for every 200 us
  // of it instead of one for nearly every stall. A stall that starts a run
  // sleeps only its own length.
  using namespace std::chrono;
  thread_local bool exact = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  thread_local steady_clock::time_point due{};
  (void)exact;
  const steady_clock::time_point now = steady_clock::now();
  const bool in_run = now - due < milliseconds(1);
  due = (in_run ? due : now) + std::chrono::microseconds(microseconds);
  if (due <= now) return;
  const steady_clock::time_point wake = in_run ? std::max(due, now + zwin::kernel::kLeastRunSleep) : due;
  const nanoseconds until = wake.time_since_epoch();
  const timespec at{static_cast<time_t>(until.count() / 1'000'000'000), static_cast<long>(until.count() % 1'000'000'000)};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // extern "C"
