/*
 * Checks the system-level helpers: date and time text, log lines written to a file, platform and
 * process queries, and locked global memory. Expected texts and status numbers are compared
 * exactly, while results that depend on the clock or the heap are checked by bounds. Two switches
 * of the test platform, the reported Windows version and the limit on global allocations, outlive
 * the call that sets them. A test that uses one must therefore put it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_files.h"
#include "win/testing.h"
#include "zcl310.h"

namespace {

TEST(ZclDateTime, FormatHasNoZeroPadding) {
  struct Case {
    ZCLDateTime dt;
    const char* text;
  } cases[] = {
      {{2026, 1, 2, 3, 5, 7, 0, 0}, "2026-1-2 3:5:7"},
      {{1999, 12, 31, 23, 59, 59, 999, 5}, "1999-12-31 23:59:59"},
  };
  for (const Case& c : cases) {
    // The longest text, "1999-12-31 23:59:59", has 19 characters and needs all 20 bytes. The last
    // two fields, 999 and 5, do not appear in it.
    char buffer[20];
    EXPECT_EQ(ZCLFmtDateTime(&c.dt, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, c.text);
  }
  // This date needs just 15 bytes, yet 19 are refused: the size is checked against the longest
  // possible text, not the actual one.
  char small[19];
  EXPECT_EQ(ZCLFmtDateTime(&cases[0].dt, small, sizeof small), -31741);
}

TEST(ZclDateTime, ReadsTheLocalTime) {
  ZCLDateTime dt{};
  EXPECT_EQ(ZCLGetDateTime(&dt), 0);
  EXPECT_GE(dt.year, 2000);
  EXPECT_GE(dt.month, 1);
  EXPECT_LE(dt.month, 12);
  // The weekday is counted from 0, unlike the month above.
  EXPECT_LE(dt.dayOfWeek, 6);
}

TEST(ZclLog, LinesAreStampedAndCut) {
  EXPECT_EQ(ZCLLogMsgToFile("first", "C:\\logs\\x.log"), -13);  // no such folder
  EXPECT_EQ(ZCLLogMsgToFile("first", "C:\\x.log"), 0);
  // The second call must append, and its message is too long for one line.
  EXPECT_EQ(ZCLLogMsgToFile(std::string(3000, 'm').c_str(), "C:\\x.log"), 0);
  std::string text = ztest::read_file("C:\\x.log");
  size_t first_end = text.find("\r\n");
  ASSERT_NE(first_end, std::string::npos);
  std::string first = text.substr(0, first_end);
  EXPECT_EQ(first.substr(first.size() - 6), " first");
  std::string second = text.substr(first_end + 2);
  // The 2047 characters include the time stamp and the line end, so it is the message that gets
  // cut and the line end that is kept.
  EXPECT_EQ(second.size(), 2047u);
  EXPECT_EQ(second.substr(second.size() - 3), "m\r\n");
  EXPECT_EQ(ZCLLogMsgToFile(nullptr, "C:\\x.log"), -108);
  EXPECT_EQ(ZCLLogMsgToFile("m", nullptr), -108);
}

TEST(ZclSystem, Services) {
  DWORD platform = 0;
  EXPECT_EQ(ZCLGetOSPlatform(&platform), 0);
  EXPECT_EQ(platform, 3u);
  // A Windows 95 or 98 machine is platform 2.
  for (const char* setting : {"98", "95"}) {
    // The platform is asked anew at each call, so the changed setting shows at once.
    zwin_test_windows(setting);
    EXPECT_EQ(ZCLGetOSPlatform(&platform), 0);
    EXPECT_EQ(platform, 2u) << setting;
  }
  zwin_test_windows(nullptr);
  EXPECT_EQ(ZCLGetOSPlatform(nullptr), -32502);
  EXPECT_EQ(ZCLGetCpuType(), 2816u);
  DWORD pid = 0, tid = 0;
  EXPECT_EQ(ZCLGetProcessInfo(&pid, &tid), 0);
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_EQ(tid, GetCurrentThreadId());
  DWORD start = ZCLGetTickCount();
  EXPECT_EQ(ZCLWaitForTicks(5), 0);
  // The unsigned subtraction stays right even if the tick count wraps between the two readings.
  EXPECT_GE(ZCLGetTickCount() - start, 5u);
  EXPECT_EQ(ZCLExitList(0, 0), 0);
  char buffer[8];
  SetEnvironmentVariableA("ZCL_TEST_VAR", "value");
  EXPECT_EQ(ZCLGetEnvVar("ZCL_TEST_VAR", buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "value");
  EXPECT_EQ(ZCLGetEnvVar("ZCL_TEST_UNSET", buffer, sizeof buffer), 0u);
}

// The handle is passed by address because freeing sets it to zero, which makes a second free
// harmless. A null address of the handle is an error, a null handle is not.
TEST(ZclGlobal, AllocLockedShrinksAndFrees) {
  HGLOBAL h = 0;
  LPVOID p = nullptr;
  DWORD granted = 0;
  ASSERT_EQ(ZCLGlobalAllocLocked(0x0042, 4, 100, &granted, FALSE, FALSE, &h, &p), 0);
  EXPECT_EQ(granted, 100u);
  EXPECT_NE(h, 0u);
  ASSERT_NE(p, nullptr);
  // The heap may round up, so 4 * 100 = 400 bytes is a lower bound.
  EXPECT_GE(ZCLGlobalSize(h), 400u);
  BOOL locked = TRUE;
  EXPECT_EQ(ZCLGlobalFreeLocked(&h, &locked), 0);
  EXPECT_EQ(h, 0u);
  EXPECT_FALSE(locked);
  EXPECT_EQ(ZCLGlobalFreeLocked(&h, &locked), 0);  // a null handle is no error
  EXPECT_EQ(ZCLGlobalFreeLocked(nullptr, &locked), -31477);
}

// Unless an exact count is asked for, a failed request is tried again with half the elements.
// Under a limit of 100 bytes, 100 elements of 4 bytes become 50 and then 25, which fits exactly.
// Halving ends at a floor that depends on the element size.
TEST(ZclGlobal, AllocLockedShrinksWhenMemoryIsShort) {
  struct Case {
    DWORD element, count;
    SIZE_T limit;  // allocations above this fail
    BOOL exact;
    ZERR status;
    DWORD granted;
  } cases[] = {
      {4, 100, 400, FALSE, 0, 100},
      {4, 100, 399, FALSE, 0, 50},
      {4, 100, 100, FALSE, 0, 25},
      {4, 100, 399, TRUE, -31485, 0},
      {1, 64, 31, FALSE, 0, 16},     // the floor for bytes is 16 elements
      {1, 64, 15, FALSE, -31485, 0},
      {8, 64, 24, FALSE, -31485, 0}, // halving 64 skips from 4 to 2, below the floor of 31 / 8
      {8, 48, 24, FALSE, 0, 3},      // 48, 24, 12, 6, 3 elements: 3 is the floor and fits
  };
  for (const Case& c : cases) {
    zwin_test_fail_global_alloc_above(c.limit);
    HGLOBAL h = 0;
    LPVOID p = nullptr;
    DWORD granted = 0;
    EXPECT_EQ(ZCLGlobalAllocLocked(0x0002, c.element, c.count, &granted, c.exact, FALSE, &h, &p), c.status)
        << c.element << "x" << c.count << " limit " << c.limit;
    // The limit is lifted straight after the call, before a failing check or the next case can
    // return with it in place.
    zwin_test_fail_global_alloc_above(0);
    if (c.status == 0) {
      EXPECT_EQ(granted, c.granted);
      BOOL locked = TRUE;
      ZCLGlobalFreeLocked(&h, &locked);
    } else {
      EXPECT_EQ(h, 0u);
      EXPECT_EQ(p, nullptr);
    }
  }
}

}  // namespace
