// The process token's privileges and the recorded system shutdown.

#include <gtest/gtest.h>

#include "win/testing.h"
#include "windows.h"

namespace {

// Requests recorded in one test would still count in the next, so the record is emptied on both
// sides of each test. The exact count of one below depends on this.
struct Shutdown : ::testing::Test {
  void SetUp() override { zwin_test_shutdown_clear(); }
  void TearDown() override { zwin_test_shutdown_clear(); }
};

// Returns what the adjustment returns, which is TRUE even when the token does not hold the
// privilege. Only the last error tells the two apart, so callers who care must check it too. An
// unknown name gives FALSE before the token is touched.
BOOL set_privilege(HANDLE token, const char* name, bool on) {
  TOKEN_PRIVILEGES state{};
  state.PrivilegeCount = 1;
  if (!LookupPrivilegeValueA(nullptr, name, &state.Privileges[0].Luid)) return FALSE;
  state.Privileges[0].Attributes = on ? SE_PRIVILEGE_ENABLED : 0;
  return AdjustTokenPrivileges(token, FALSE, &state, 0, nullptr, nullptr);
}

TEST_F(Shutdown, NeedsTheEnabledPrivilegeAndIsOnlyRecorded) {
  EXPECT_FALSE(InitiateSystemShutdownA(nullptr, nullptr, 0, FALSE, TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRIVILEGE_NOT_HELD));

  HANDLE token = 0;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  // A stale error value, so that ERROR_SUCCESS below can only come from the calls in
  // set_privilege.
  SetLastError(99);
  // The lower-case spelling shows that privilege names are looked up without regard to case.
  ASSERT_TRUE(set_privilege(token, "seshutdownprivilege", true));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  char message[] = "restarting";
  ASSERT_TRUE(InitiateSystemShutdownA(nullptr, message, 0, FALSE, TRUE));
  // With the privilege off again the next request is refused. Of the three requests in this test
  // only the middle one may be recorded, hence the count of 1 in a buffer with room for 4.
  ASSERT_TRUE(set_privilege(token, SE_SHUTDOWN_NAME, false));
  EXPECT_FALSE(InitiateSystemShutdownA(nullptr, nullptr, 30, TRUE, FALSE));
  EXPECT_TRUE(CloseHandle(token));

  ZwinShutdownRequest seen[4] = {};
  ASSERT_EQ(zwin_test_shutdown_requests(seen, 4), 1u);
  EXPECT_STREQ(seen[0].message, "restarting");
  EXPECT_EQ(seen[0].timeout, 0u);
  EXPECT_FALSE(seen[0].force_apps_closed);
  EXPECT_TRUE(seen[0].reboot);
}

TEST_F(Shutdown, TokensAndPrivilegesRefuseWhatWindowsRefuses) {
  HANDLE token = 0;
  EXPECT_FALSE(OpenProcessToken(0x1234, TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_FALSE(set_privilege(token, SE_SHUTDOWN_NAME, true));  // no TOKEN_ADJUST_PRIVILEGES
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(token);

  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SUCH_PRIVILEGE));
  EXPECT_FALSE(LookupPrivilegeValueA("OTHER", SE_SHUTDOWN_NAME, &luid));

  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES state{};
  state.PrivilegeCount = 1;
  state.Privileges[0].Luid = LUID{4242, 0};  // not held
  state.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // The call succeeds although nothing was assigned.
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &state, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ALL_ASSIGNED));

  // The previous state names what changed.
  ASSERT_TRUE(set_privilege(token, SE_SHUTDOWN_NAME, true));
  TOKEN_PRIVILEGES previous{};
  DWORD size = 0;
  // TRUE disables every privilege and the new state is ignored. `previous` lists only the
  // privilege that was on, with its attributes from before the change.
  ASSERT_TRUE(AdjustTokenPrivileges(token, TRUE, nullptr, sizeof previous, &previous, &size));
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(previous.Privileges[0].Luid.LowPart, 19u);
  EXPECT_EQ(previous.Privileges[0].Attributes, DWORD(SE_PRIVILEGE_ENABLED));
  char machine[] = "OTHER";
  EXPECT_FALSE(InitiateSystemShutdownA(machine, nullptr, 0, FALSE, TRUE));
  CloseHandle(token);
}

}  // namespace
