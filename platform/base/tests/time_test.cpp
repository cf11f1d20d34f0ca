/*
 * Tests the Windows time calls against a clock the tests set themselves and against the real one.
 * Once set, that clock drives tick counts, the performance counter, Sleep and calendar time
 * together, so exact values can be expected. The fixture releases it after each of its tests; the
 * real-clock tests depend on that and check elapsed time by bounds.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "win/error.h"
#include "win/testing.h"
#include "win/time.h"

namespace {

SYSTEMTIME make_time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  SYSTEMTIME t{};
  t.wYear = y;
  t.wMonth = mo;
  t.wDay = d;
  t.wHour = h;
  t.wMinute = mi;
  t.wSecond = s;
  t.wMilliseconds = ms;
  return t;
}

void expect_time(const SYSTEMTIME& t, WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  EXPECT_EQ(t.wYear, y);
  EXPECT_EQ(t.wMonth, mo);
  EXPECT_EQ(t.wDay, d);
  EXPECT_EQ(t.wHour, h);
  EXPECT_EQ(t.wMinute, mi);
  EXPECT_EQ(t.wSecond, s);
  EXPECT_EQ(t.wMilliseconds, ms);
}

class TimeTestClock : public testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so a set clock does not reach the
  // next test.
  void TearDown() override { zwin_test_clock_release(); }
};

TEST_F(TimeTestClock, TicksStandStillUntilMoved) {
  zwin_test_clock_set(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(250);
  EXPECT_EQ(GetTickCount(), 1250u) << "Sleep advances the set clock";
  zwin_test_clock_advance(50);
  EXPECT_EQ(timeGetTime(), 1300u);
  LARGE_INTEGER count{};
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  // The counter runs at 10 MHz, 10,000 counts a millisecond, so 1300 ms read as 13,000,000.
  EXPECT_EQ(count.QuadPart, 1300LL * 10000);
}

TEST_F(TimeTestClock, TickCountWrapsAt32Bits) {
  zwin_test_clock_set(0xFFFFFF00u);
  zwin_test_clock_advance(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  EXPECT_EQ(GetTickCount() - 0xFFFFFF00u, 0x200u) << "unsigned differences stay right across the wrap";
}

TEST_F(TimeTestClock, SleepReturnsAtOnceWhileSet) {
  zwin_test_clock_set(5);
  auto start = std::chrono::steady_clock::now();
  Sleep(INFINITE);
  Sleep(60'000);
  // Thirty seconds leaves slack for a slow machine yet is shorter than the second Sleep would
  // really take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // INFINITE is 0xFFFFFFFF and is added like any other length: 5 wraps to 4, and 60,000 more gives
  // 60,004.
  EXPECT_EQ(GetTickCount(), 5u + INFINITE + 60'000u);
}

TEST_F(TimeTestClock, LocalAndSystemTimeFollowTheClock) {
  struct Case {
    const char* tz;
    WORD utc_hour;
    WORD utc_day;
  } cases[] = {
      {"UTC0", 0, 1},
      {"CET-1", 23, 31},  // one hour east of UTC: still the old year there
      {"EST5", 5, 1},     // five hours west
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    SYSTEMTIME local = make_time(1999, 12, 31, 23, 59, 58, 900);
    zwin_test_clock_set_local_time(&local);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    expect_time(now, 1999, 12, 31, 23, 59, 58, 900);
    EXPECT_EQ(now.wDayOfWeek, 5) << "31 December 1999 was a Friday";
    zwin_test_clock_advance(1100);  // over midnight and the year
    GetLocalTime(&now);
    // 58.900 s plus 1.100 s is exactly 60 s, so the carry runs through every field up to the year.
    expect_time(now, 2000, 1, 1, 0, 0, 0, 0);
    GetSystemTime(&now);
    EXPECT_EQ(now.wHour, c.utc_hour);
    EXPECT_EQ(now.wDay, c.utc_day);
    zwin_test_clock_release();
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST(TimeRealClock, FollowsTheSystemClocks) {
  timespec mono{};
  ::clock_gettime(CLOCK_MONOTONIC, &mono);
  DWORD expected = static_cast<DWORD>(mono.tv_sec * 1000 + mono.tv_nsec / 1'000'000);
  // The expected value is read first, so the difference is the short time between the two
  // readings; a tick count behind it would wrap to a huge unsigned number and fail.
  EXPECT_LE(GetTickCount() - expected, 1000u);

  time_t now = ::time(nullptr);
  tm utc{};
  ::gmtime_r(&now, &utc);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, utc.tm_year + 1900);
  EXPECT_EQ(st.wMonth, utc.tm_mon + 1);

  auto start = std::chrono::steady_clock::now();
  Sleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(TimeRealClock, PerformanceCounter) {
  LARGE_INTEGER frequency{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 5 * 10'000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

}  // namespace
