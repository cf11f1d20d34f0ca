// Clocks, with a clock that tests set and move by hand.

#include "win/time.h"

#include "win/clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "win/error.h"
#include "win/testing.h"

namespace {

// One count is 100 ns, so both conversions in QueryPerformanceCounter use whole factors: 10 counts
// to a microsecond, 100 ns to a count.
constexpr int64_t kCountsPerSecond = 10'000'000;

// While set is true, readers answer from micros and wall_us, which stand still until something
// moves them. The mutex guards both values; set is atomic so that readers can skip the lock while
// the real clocks run.
struct TestClock {
  std::mutex mutex;
  std::atomic<bool> set{false};
  uint64_t micros = 0;   // microseconds, not wrapped; the tick count is micros / 1000
  int64_t wall_us = 0;   // Unix time in microseconds
};

// Entries are added and not removed here, so a context has to stay valid for as long as the clock
// may change.
struct Listeners {
  std::mutex mutex;
  std::vector<std::pair<zwin::clock::Listener, void*>> entries;
};

Listeners& listeners() {
  static auto* list = new Listeners;  // clocks may move during exit
  return *list;
}

// Tells the listeners that the set clock changed. Caller holds no lock.
void notify() {
  // Listeners run from a copy, after the lock is released, so one may call add_listener or move
  // the clock without deadlocking on this mutex. A listener added meanwhile first hears of the
  // next change.
  Listeners& list = listeners();
  std::vector<std::pair<zwin::clock::Listener, void*>> copy;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    copy = list.entries;
  }
  for (auto& [listener, context] : copy) listener(context);
}

TestClock& test_clock() {
  static TestClock clock;
  return clock;
}

int64_t clock_us(clockid_t id) {
  timespec ts{};
  ::clock_gettime(id, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

// Captures the real clocks into the test clock the first time it is taken.
// Caller holds the mutex.
void hold_clock(TestClock& clock) {
  // Capturing again would overwrite time already set or moved by hand.
  if (clock.set.load(std::memory_order_relaxed)) return;
  // Starting from the real readings keeps time from jumping when the clock is taken; set is stored
  // last, once both values are in place.
  clock.micros = static_cast<uint64_t>(clock_us(CLOCK_MONOTONIC));
  clock.wall_us = clock_us(CLOCK_REALTIME);
  clock.set.store(true, std::memory_order_release);
}

uint64_t micros_now() {
  TestClock& clock = test_clock();
  if (clock.set.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(clock.mutex);
    // Checked again under the mutex, because zwin_test_clock_release may have cleared it since the
    // first look; the real clock answers then.
    if (clock.set.load(std::memory_order_relaxed)) return clock.micros;
  }
  return static_cast<uint64_t>(clock_us(CLOCK_MONOTONIC));
}

uint64_t ticks_now() { return micros_now() / 1000; }

int64_t wall_now_ms() {
  TestClock& clock = test_clock();
  if (clock.set.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(clock.mutex);
    if (clock.set.load(std::memory_order_relaxed)) return clock.wall_us / 1000;
  }
  return clock_us(CLOCK_REALTIME) / 1000;
}

// Moves the set clock; false while it runs by itself.
bool move_set_clock(uint64_t us) {
  TestClock& clock = test_clock();
  if (!clock.set.load(std::memory_order_acquire)) return false;
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    if (!clock.set.load(std::memory_order_relaxed)) return false;
    // Both values move by the same amount, so elapsed time and time of day stay in step.
    clock.micros += us;
    clock.wall_us += static_cast<int64_t>(us);
  }
  return true;
}

void fill(LPSYSTEMTIME out, const tm& t, int64_t ms) {
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(ms);
}

void wall_time(LPSYSTEMTIME out, bool local) {
  if (out == nullptr) return;
  int64_t now = wall_now_ms();
  int64_t ms = now % 1000;
  // The remainder takes the sign of the time, which is negative before 1970. For -1 ms it is -1,
  // made 999 here, and the division below then gives exactly -1 second.
  if (ms < 0) ms += 1000;
  time_t seconds = static_cast<time_t>((now - ms) / 1000);
  tm t{};
  if (local) {
    ::localtime_r(&seconds, &t);
  } else {
    ::gmtime_r(&seconds, &t);
  }
  fill(out, t, ms);
}

void real_sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    ::sched_yield();
    return;
  }
  // INFINITE must not return, so the sleep is renewed each time an hour passes or a signal cuts it
  // short.
  if (milliseconds == INFINITE) {
    for (;;) {
      timespec forever{3600, 0};
      ::nanosleep(&forever, nullptr);
    }
  }
  // nanosleep wants less than a full second in the nanoseconds: 1500 ms becomes 1 s and
  // 500,000,000 ns.
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
  // A signal leaves the unslept time in left, so the loop sleeps the rest and does not start over.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

extern "C" {

void GetLocalTime(LPSYSTEMTIME time) { wall_time(time, true); }

void GetSystemTime(LPSYSTEMTIME time) { wall_time(time, false); }

// The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount(void) { return static_cast<DWORD>(ticks_now()); }

DWORD timeGetTime(void) { return static_cast<DWORD>(ticks_now()); }

void Sleep(DWORD milliseconds) {
  // On a set clock no real time passes: the clock moves, and the listeners are told after its
  // mutex is released. Widening comes before the product, since 5,000,000 ms is 5,000,000,000
  // microseconds, more than 32 bits hold.
  if (move_set_clock(uint64_t{milliseconds} * 1000)) {
    notify();
    return;
  }
  real_sleep(milliseconds);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return zwin::fail(ERROR_NOACCESS);
  TestClock& clock = test_clock();
  if (clock.set.load(std::memory_order_acquire)) {
    // 1,500 microseconds on the set clock read as 15,000 counts.
    count->QuadPart = static_cast<LONGLONG>(micros_now()) * (kCountsPerSecond / 1'000'000);
    return TRUE;
  }
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = int64_t{ts.tv_sec} * kCountsPerSecond + ts.tv_nsec / (1'000'000'000 / kCountsPerSecond);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return zwin::fail(ERROR_NOACCESS);
  frequency->QuadPart = kCountsPerSecond;
  return TRUE;
}

void zwin_test_clock_set(DWORD ticks) {
  TestClock& clock = test_clock();
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    // Taking the clock first captures the wall time on first use; the line below then replaces the
    // tick count alone.
    hold_clock(clock);
    clock.micros = uint64_t{ticks} * 1000;
  }
  notify();
}

void zwin_test_clock_advance(DWORD milliseconds) {
  TestClock& clock = test_clock();
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    hold_clock(clock);
    clock.micros += uint64_t{milliseconds} * 1000;
    clock.wall_us += int64_t{milliseconds} * 1000;
  }
  notify();
}

void zwin_test_clock_set_local_time(const SYSTEMTIME* local) {
  if (local == nullptr) return;
  tm t{};
  t.tm_year = local->wYear - 1900;
  t.tm_mon = local->wMonth - 1;
  t.tm_mday = local->wDay;
  t.tm_hour = local->wHour;
  t.tm_min = local->wMinute;
  t.tm_sec = local->wSecond;
  // A negative value makes mktime work out itself whether daylight saving time applies on that
  // date.
  t.tm_isdst = -1;
  time_t seconds = ::mktime(&t);
  TestClock& clock = test_clock();
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    hold_clock(clock);
    // Only the time of day changes; micros stays, so a timeout measured in ticks does not see the
    // jump.
    clock.wall_us = (int64_t{seconds} * 1000 + local->wMilliseconds % 1000) * 1000;
  }
  notify();
}

void zwin_test_clock_release(void) {
  TestClock& clock = test_clock();
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    // The held values stay behind unused, as the next hold_clock captures the real clocks afresh.
    clock.set.store(false, std::memory_order_release);
  }
  notify();
}

}  // extern "C"

namespace zwin::clock {

bool is_set() { return test_clock().set.load(std::memory_order_acquire); }

uint64_t now_us() { return micros_now(); }

void advance_us(uint64_t us) {
  if (move_set_clock(us)) notify();
}

void advance_to_us(uint64_t target_us) {
  TestClock& clock = test_clock();
  if (!clock.set.load(std::memory_order_acquire)) return;
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    // The clock does not go backwards: a target at or before the present returns without telling
    // the listeners.
    if (!clock.set.load(std::memory_order_relaxed) || clock.micros >= target_us) return;
    // The wall clock must move before micros is overwritten: from 1,000 to a target of 5,000 it
    // gains 4,000, but in the other order it would gain 0.
    clock.wall_us += static_cast<int64_t>(target_us - clock.micros);
    clock.micros = target_us;
  }
  notify();
}

void add_listener(Listener listener, void* context) {
  Listeners& list = listeners();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.emplace_back(listener, context);
}

}  // namespace zwin::clock
