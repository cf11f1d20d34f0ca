// The service control manager's records, rights and deletion, without the
// kernel host (services of the Win32 kinds and stopped drivers).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "win/testing.h"
#include "windows.h"

namespace {

// Relative to HKEY_LOCAL_MACHINE. The tests append a backslash and the service's name to reach the
// key that holds its record.
constexpr char kServices[] = "System\\CurrentControlSet\\Services";

// Every failure to open counts as absence, not just a missing key, so a key that refuses KEY_READ
// would also give false.
bool key_exists(const std::string& path) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The result of the query is not looked at: a missing value comes back as the initial 0. Compare
// only with constants that are not 0, as the callers do, or a missing value would pass for a
// match.
DWORD dword_of(const std::string& path, const char* name) {
  HKEY key = 0;
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// Creates a demand-start service with every right on the returned handle. Failure is passed on as
// 0 with the last error untouched, so a test can check both. The display name and image path are
// repeated as expected texts in the first test and must change together with it.
SC_HANDLE create(SC_HANDLE manager, const char* name, DWORD type = SERVICE_KERNEL_DRIVER) {
  return CreateServiceA(manager, name, "A test service", SERVICE_ALL_ACCESS, type, SERVICE_DEMAND_START,
                        SERVICE_ERROR_NORMAL, "%SystemRoot%\\system32\\drivers\\none.sys", nullptr, nullptr, nullptr,
                        nullptr, nullptr);
}

// Gives each test its own manager handle with full rights. Most tests leave their service
// registered, so each uses a name of its own: with the same registry behind them, a reused name
// would make create fail with ERROR_SERVICE_EXISTS.
struct Scm : ::testing::Test {
  SC_HANDLE manager = 0;
  void SetUp() override { manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS); }
  void TearDown() override {
    if (manager != 0) CloseServiceHandle(manager);
  }
};

// Reads the record back through the registry calls rather than the service calls, so the names,
// types and texts of the values are pinned and not just a round trip through the manager.
TEST_F(Scm, CreateWritesTheServiceKeyAndOpenFindsItWithoutCase) {
  ASSERT_NE(manager, 0u);
  SC_HANDLE service = create(manager, "Probe");
  ASSERT_NE(service, 0u);
  std::string key = std::string(kServices) + "\\Probe";
  EXPECT_EQ(dword_of(key, "Type"), DWORD(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(dword_of(key, "Start"), DWORD(SERVICE_DEMAND_START));
  EXPECT_EQ(dword_of(key, "ErrorControl"), DWORD(SERVICE_ERROR_NORMAL));
  HKEY k = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  char text[128] = {};
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegQueryValueExA(k, "ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  // The path is stored as given: REG_EXPAND_SZ with %SystemRoot% still in the text, left for the
  // reader to expand.
  EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
  EXPECT_STREQ(text, "%SystemRoot%\\system32\\drivers\\none.sys");
  // The query used size for output too, so it now holds the length of the image path. It has to
  // state the whole buffer again before the next query.
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExA(k, "DisplayName", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "A test service");
  RegCloseKey(k);

  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwServiceType, DWORD(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));
  EXPECT_EQ(status.dwControlsAccepted, 0u);

  // Names keep their spelling in the registry but are compared without case, so "PROBE" collides
  // with "Probe" and "probe" opens it.
  EXPECT_EQ(create(manager, "PROBE"), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_EXISTS));
  SC_HANDLE again = OpenServiceA(manager, "probe", SERVICE_QUERY_STATUS);
  EXPECT_NE(again, 0u);
  EXPECT_TRUE(CloseServiceHandle(again));
  EXPECT_TRUE(CloseServiceHandle(service));
}

TEST_F(Scm, AKeyWithoutTypeIsNoServiceAndCreateFillsIt) {
  HKEY k = 0;
  // Creating the deep key also creates Half above it, which leaves a service key without a Type
  // value. Open must treat that as no service, although the key is there.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Half\\Parameters\\Engine1", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(OpenServiceA(manager, "Half", SERVICE_ALL_ACCESS), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
  SC_HANDLE service = create(manager, "Half");
  ASSERT_NE(service, 0u);
  // Create has to fill in the existing key, not replace it: settings stored below it before the
  // service was registered survive.
  EXPECT_TRUE(key_exists("System\\CurrentControlSet\\Services\\Half\\Parameters\\Engine1"));
  CloseServiceHandle(service);
}

TEST_F(Scm, RightsOfHandlesAreChecked) {
  // "ServicesActive" names the same database as a null name does. GENERIC_READ brings no right to
  // create, so the next call is refused for its rights and not for its arguments.
  SC_HANDLE reader = OpenSCManagerA(nullptr, "ServicesActive", GENERIC_READ);
  ASSERT_NE(reader, 0u);
  EXPECT_EQ(create(reader, "Denied"), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseServiceHandle(reader);
  SC_HANDLE writer = OpenSCManagerA("", nullptr, GENERIC_WRITE);
  ASSERT_NE(writer, 0u);
  // The applet's road: a manager opened for GENERIC_WRITE may create, and a
  // service handle of GENERIC_EXECUTE may start and stop but not query.
  SC_HANDLE service = CreateServiceA(writer, "Rights", "Rights", GENERIC_EXECUTE, SERVICE_KERNEL_DRIVER,
                                     SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, "x.sys", nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(service, 0u);
  SERVICE_STATUS status{};
  // The manager handle's rights do not carry over. The service handle has just what
  // GENERIC_EXECUTE maps to, which includes neither SERVICE_QUERY_STATUS nor DELETE.
  EXPECT_FALSE(QueryServiceStatus(service, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteService(service));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // The error tells how far the call got: ERROR_SERVICE_NOT_ACTIVE instead of ERROR_ACCESS_DENIED
  // means the stop right was accepted and only the stopped state stood in the way.
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));
  CloseServiceHandle(service);
  CloseServiceHandle(writer);
}

TEST_F(Scm, BadArgumentsAndHandles) {
  EXPECT_EQ(OpenSCManagerA("\\\\OTHER", nullptr, SC_MANAGER_ALL_ACCESS), 0u);
  EXPECT_EQ(GetLastError(), DWORD(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_EQ(OpenSCManagerA(nullptr, "Elsewhere", SC_MANAGER_ALL_ACCESS), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
  struct Case {
    const char* what;
    std::function<SC_HANDLE()> call;
    DWORD error;
  };
  // A local copy, so the lambdas can capture the handle by value without capturing the fixture
  // itself.
  SC_HANDLE m = manager;
  const Case cases[] = {
      {"empty name", [m] { return OpenServiceA(m, "", SERVICE_ALL_ACCESS); }, ERROR_INVALID_NAME},
      {"name with a separator", [m] { return OpenServiceA(m, "A\\B", SERVICE_ALL_ACCESS); }, ERROR_INVALID_NAME},
      {"missing service", [m] { return OpenServiceA(m, "Nobody", SERVICE_ALL_ACCESS); }, ERROR_SERVICE_DOES_NOT_EXIST},
      {"made-up manager", [] { return OpenServiceA(0x123456, "Nobody", SERVICE_ALL_ACCESS); }, ERROR_INVALID_HANDLE},
      {"no image",
       [m] {
         return CreateServiceA(m, "NoImage", nullptr, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START,
                               SERVICE_ERROR_NORMAL, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"bad start type",
       [m] {
         // Start types run from SERVICE_BOOT_START, 0, to SERVICE_DISABLED, 4, so 9 is outside the
         // range. The other arguments are valid, which leaves the start type as the one cause of
         // the error.
         return CreateServiceA(m, "BadStart", nullptr, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, 9,
                               SERVICE_ERROR_NORMAL, "x.sys", nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // A manager's handle is no service's and the other way round.
  SERVICE_STATUS status{};
  EXPECT_FALSE(QueryServiceStatus(manager, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseServiceHandle(0xFFFF0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Scm, AWin32ServiceHasNoProcessToRunIt) {
  SC_HANDLE service = create(manager, "Daemon", SERVICE_WIN32_OWN_PROCESS);
  ASSERT_NE(service, 0u);
  // A service of a Win32 kind can be registered but not started. The failed start must leave it
  // stopped, not halfway in a pending state, which the query below confirms.
  EXPECT_FALSE(StartServiceA(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NO_THREAD));
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));
  // On this stopped service a pause is refused as an invalid control, whereas the stop in
  // RightsOfHandlesAreChecked reports a service that is not active. The two errors must stay
  // apart.
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_PAUSE, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));
  CloseServiceHandle(service);
}

// DeleteService only marks the record. While a handle is open the key stays and the name is taken;
// the close of the last handle removes the key.
TEST_F(Scm, DeletedServiceGoesWithItsLastHandle) {
  SC_HANDLE first = create(manager, "Doomed");
  ASSERT_NE(first, 0u);
  SC_HANDLE second = OpenServiceA(manager, "Doomed", SERVICE_ALL_ACCESS);
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(DeleteService(first));
  EXPECT_FALSE(DeleteService(second));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_FALSE(StartServiceA(second, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_MARKED_FOR_DELETE));
  ASSERT_TRUE(CloseServiceHandle(first));
  // The handle that asked for the deletion is closed, but second still holds the record, so the
  // name cannot be created anew and the key is still there.
  EXPECT_EQ(create(manager, "Doomed"), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_TRUE(key_exists(std::string(kServices) + "\\Doomed"));
  ASSERT_TRUE(CloseServiceHandle(second));
  EXPECT_FALSE(key_exists(std::string(kServices) + "\\Doomed"));
  // With the key gone the mark is gone too, and the same name makes a new service.
  SC_HANDLE fresh = create(manager, "Doomed");
  EXPECT_NE(fresh, 0u);
  CloseServiceHandle(fresh);
}

TEST_F(Scm, ChosenCallsFailOnceWithTheChosenError) {
  // Arms one failure for the named call. The first OpenSCManagerA uses it up, and the same call
  // right after it succeeds.
  zwin_test_service_fail("OpenSCManagerA", ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, GENERIC_WRITE), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  SC_HANDLE again = OpenSCManagerA(nullptr, nullptr, GENERIC_WRITE);
  EXPECT_NE(again, 0u);
  CloseServiceHandle(again);

  SC_HANDLE service = create(manager, "Flaky");
  ASSERT_NE(service, 0u);
  // Failures for different calls are held side by side, each waiting for its own function. The
  // handle has every right, so the errors below can only come from what was armed here.
  zwin_test_service_fail("QueryServiceStatus", ERROR_GEN_FAILURE);
  zwin_test_service_fail("DeleteService", ERROR_ACCESS_DENIED);
  SERVICE_STATUS status{};
  EXPECT_FALSE(QueryServiceStatus(service, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
  EXPECT_FALSE(DeleteService(service));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // Error 0 takes back a failure that has not been used yet, so the close that follows goes
  // through.
  zwin_test_service_fail("CloseServiceHandle", ERROR_INVALID_HANDLE);
  zwin_test_service_fail("CloseServiceHandle", 0);  // withdrawn
  EXPECT_TRUE(CloseServiceHandle(service));
}

}  // namespace
