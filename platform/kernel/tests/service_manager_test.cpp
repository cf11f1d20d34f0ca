// Kernel-driver services of the service control manager: a start loads the
// driver in the kernel host, a stop unloads it, and the state is the
// registry's, which another process reads.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"
#include "win/path.h"
#include "win/testing.h"
#include "windows.h"

namespace {

// Runs the service control functions against drivers that are plain functions in this process. A
// test binds an entry function to an image name with register_service, creates a service for that
// image, then starts, queries and stops it. The stoppable driver appends to this shared log, so a
// test can tell how often its entry and unload ran; SetUp empties the log because the static
// outlives a test. The last test leaves the service functions aside and loads its driver directly
// to see where its values are read from.
std::vector<std::string>& events() {
  static std::vector<std::string> seen;
  return seen;
}

// The status block is filled before IofCompleteRequest, because the request must not be touched
// once it is completed.
NTSTATUS complete(PDEVICE_OBJECT, PIRP irp) {
  irp->IoStatus.Status = STATUS_SUCCESS;
  irp->IoStatus.Information = 0;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

// Undoes make_device. The loop ends because IoDeleteDevice takes the device off the driver's list.
// Link and device must both go, or the next start would find the names taken.
void unload(PDRIVER_OBJECT driver) {
  events().push_back("unload");
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, u"\\DosDevices\\STOPPABLE1");
  IoDeleteSymbolicLink(&link);
  while (driver->DeviceObject != nullptr) IoDeleteDevice(driver->DeviceObject);
}

// The first failing status is returned, and the entry functions pass it on as their own result.
NTSTATUS make_device(PDRIVER_OBJECT driver, const char16_t* name, const char16_t* link) {
  // CreateFileA needs the create handler; CloseHandle leads to cleanup and then close.
  for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE}) driver->MajorFunction[major] = complete;
  UNICODE_STRING device_name, link_name;
  RtlInitUnicodeString(&device_name, name);
  RtlInitUnicodeString(&link_name, link);
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = IoCreateDevice(driver, 0, &device_name, 0x8011, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return IoCreateSymbolicLink(&link_name, &device_name);
}

NTSTATUS stoppable_entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  events().push_back("entry");
  driver->DriverUnload = unload;
  return make_device(driver, u"\\Device\\Stoppable1", u"\\DosDevices\\STOPPABLE1");
}

// Leaving DriverUnload unset is what makes the service report no accepted controls. The device
// names differ from the stoppable driver's, so both can be loaded in one process.
NTSTATUS sticky_entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {  // no unload routine
  return make_device(driver, u"\\Device\\Sticky1", u"\\DosDevices\\STICKY1");
}

NTSTATUS failing_entry(PDRIVER_OBJECT, PUNICODE_STRING) { return STATUS_INSUFFICIENT_RESOURCES; }

// Returns 0 on failure and leaves the error in GetLastError for the caller, who otherwise owns the
// handle.
SC_HANDLE create_driver(SC_HANDLE manager, const char* name, const char* image) {
  return CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START,
                        SERVICE_ERROR_NORMAL, image, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// If the query fails, the zeroed status gives state 0, which matches no service state
// (SERVICE_STOPPED is 1), so the caller's comparison fails too.
DWORD state_of(SC_HANDLE service, DWORD* accepted = nullptr) {
  SERVICE_STATUS status{};
  EXPECT_TRUE(QueryServiceStatus(service, &status));
  if (accepted != nullptr) *accepted = status.dwControlsAccepted;
  return status.dwCurrentState;
}

struct DriverServices : ::testing::Test {
  SC_HANDLE manager = 0;
  void SetUp() override {
    events().clear();
    manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, 0u);
  }
  void TearDown() override {
    zwin_test_service_refuse_stop(nullptr, FALSE);
    CloseServiceHandle(manager);
  }
};

TEST_F(DriverServices, StartLoadsTheDriverAndStopUnloadsIt) {
  zwin::kernel::register_service("stoppable", "stoppable.sys", stoppable_entry, "stoppable");
  SC_HANDLE service = create_driver(manager, "Stoppable", "%SystemRoot%\\system32\\drivers\\stoppable.sys");
  ASSERT_NE(service, 0u);
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  EXPECT_EQ(events(), std::vector<std::string>{"entry"});
  DWORD accepted = 0;
  EXPECT_EQ(state_of(service, &accepted), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(accepted, DWORD(SERVICE_ACCEPT_STOP));
  EXPECT_FALSE(StartServiceA(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_ALREADY_RUNNING));
  // The link was created as STOPPABLE1, so this open also shows that device names ignore case.
  HANDLE device = CreateFileA("\\\\.\\Stoppable1", 0, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  CloseHandle(device);

  // Another process sees the state through the registry.
  pid_t child = fork();
  if (child == 0) {
    SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, GENERIC_READ);
    SC_HANDLE s = OpenServiceA(m, "STOPPABLE", SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    // The child reports by exit code, since a failed expectation here would not reach the parent.
    // _exit skips the exit handlers and buffered output copied from the parent.
    _exit(s != 0 && QueryServiceStatus(s, &status) && status.dwCurrentState == SERVICE_RUNNING ? 0 : 1);
  }
  // If waitpid fails, -1 stays, which does not count as a normal exit, so the check below fails.
  int child_status = -1;
  waitpid(child, &child_status, 0);
  EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0);

  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));
  // A single "entry" shows that neither the refused second start nor the CreateFileA call loaded
  // the driver again.
  EXPECT_EQ(events(), (std::vector<std::string>{"entry", "unload"}));
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));
  // And it starts again.
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_TRUE(DeleteService(service));
  CloseServiceHandle(service);
}

TEST_F(DriverServices, ADriverThatCannotUnloadDoesNotAcceptAStop) {
  zwin::kernel::register_service("sticky", "sticky.sys", sticky_entry, "sticky");
  SC_HANDLE service = create_driver(manager, "sticky", "system32\\drivers\\sticky.sys");
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  // 99 is a marker: reading 0 afterwards proves the query wrote the field.
  DWORD accepted = 99;
  EXPECT_EQ(state_of(service, &accepted), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(accepted, 0u);
  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));
  // The status was zeroed, so RUNNING shows that a refused control still fills it in.
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_RUNNING));
  // Deleted while running, it stays until it stops: a new one cannot be made.
  ASSERT_TRUE(DeleteService(service));
  CloseServiceHandle(service);
  // With the service handle closed, the running driver is what keeps the service. "Sticky" and
  // "sticky" count as one name.
  EXPECT_EQ(create_driver(manager, "Sticky", "sticky.sys"), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_MARKED_FOR_DELETE));
}

TEST_F(DriverServices, TestsCanMakeAStoppableDriverRefuseTheStop) {
  zwin::kernel::register_service("Refuser", "stoppable.sys", stoppable_entry, "refuser");
  SC_HANDLE service = create_driver(manager, "Refuser", "stoppable.sys");
  ASSERT_NE(service, 0u);
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  // Set after the start, so the accepted controls change from stop to none on a service already
  // running.
  zwin_test_service_refuse_stop("REFUSER", TRUE);
  DWORD accepted = 99;
  EXPECT_EQ(state_of(service, &accepted), DWORD(SERVICE_RUNNING));
  EXPECT_EQ(accepted, 0u);
  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));
  zwin_test_service_refuse_stop("Refuser", FALSE);
  // This stop also frees the Stoppable1 names, which the first test's driver uses as well.
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  CloseServiceHandle(service);
}

TEST_F(DriverServices, AFailingDriverEntryOrAMissingImageFailsTheStart) {
  zwin::kernel::register_service("failing", "failing.sys", failing_entry, "failing");
  struct Case {
    const char* name;
    const char* image;
    DWORD error;
  };
  const Case cases[] = {
      {"Failing", "%SystemRoot%\\system32\\drivers\\failing.sys", ERROR_NO_SYSTEM_RESOURCES},
      {"Ghost", "%SystemRoot%\\system32\\drivers\\ghost.sys", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Creating the service succeeds even for Ghost, whose image has no registered driver; the
    // image matters only at the start.
    SC_HANDLE service = create_driver(manager, c.name, c.image);
    ASSERT_NE(service, 0u) << c.name;
    EXPECT_FALSE(StartServiceA(service, 0, nullptr)) << c.name;
    // Read before state_of, whose own calls could replace the last error.
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    EXPECT_EQ(state_of(service), DWORD(SERVICE_STOPPED)) << c.name;
    CloseServiceHandle(service);
  }
}

// The driver's values come from its registry key first, then "kernel.ini".
TEST_F(DriverServices, ServiceValuesComeFromTheRegistryBeforeTheFile) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // driver loads.
  std::ofstream(zwin::native_path("C:\\WINDOWS\\kernel.ini")) << "[Services\\valued]\nFirst=3\nSecond=4\n";
  HKEY key = 0;
  // Creating Parameters also creates the Valued key above it, which is opened below.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Valued\\Parameters", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD nine = 9, seven = 7;
  RegSetValueExA(key, "Deep", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Valued", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegSetValueExA(key, "First", 0, REG_DWORD, reinterpret_cast<BYTE*>(&nine), 4);
  RegSetValueExA(key, "Second", 0, REG_SZ, reinterpret_cast<const BYTE*>("8"), 2);  // not a DWORD
  RegCloseKey(key);
  // Static, so that the lambda can write them without a capture and still convert to a plain
  // function pointer.
  static ULONG first, second, deep;
  zwin::kernel::register_service("valued", "", [](PDRIVER_OBJECT, PUNICODE_STRING path) {
    // Each direct entry stores its value straight into the variable it points at; the empty entry
    // ends the table.
    RTL_QUERY_REGISTRY_TABLE table[] = {
        {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"First"), &first, REG_NONE, nullptr, 0},
        {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"Second"), &second, REG_NONE, nullptr, 0},
        {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"Parameters\\Deep"), &deep, REG_NONE, nullptr, 0},
        {}};
    return RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, path->Buffer, table, nullptr, nullptr);
  }, "valued");
  ASSERT_EQ(zwin::kernel::load_service("valued"), STATUS_SUCCESS);
  // First is 9 from the registry, not 3 from the file. Second falls back to the file's 4 because
  // its registry value is a string. Deep is 7, found in the Parameters subkey through the path in
  // its name.
  EXPECT_EQ(first, 9u);
  EXPECT_EQ(second, 4u);
  EXPECT_EQ(deep, 7u);
}

}  // namespace
