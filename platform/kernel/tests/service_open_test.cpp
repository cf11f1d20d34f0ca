// Which service a device name loads, and one driver opening another
// driver's device by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/device.h"
#include "win/error.h"
#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"

namespace {

// What the two drivers saw, in order.
std::vector<std::string>& events() {
  static std::vector<std::string> seen;
  return seen;
}

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS make_device(PDRIVER_OBJECT driver, const char16_t* name, const char16_t* link) {
  UNICODE_STRING device_name, link_name;
  RtlInitUnicodeString(&device_name, name);
  RtlInitUnicodeString(&link_name, link);
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = IoCreateDevice(driver, 0, &device_name, 0x8011, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return IoCreateSymbolicLink(&link_name, &device_name);
}

void unload(PDRIVER_OBJECT driver) {
  while (driver->DeviceObject != nullptr) IoDeleteDevice(driver->DeviceObject);
}

// "small": answers control code 7 with the number 77 into the output.
NTSTATUS small_dispatch(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  switch (stack->MajorFunction) {
    case IRP_MJ_CREATE: events().push_back(irp->RequestorMode == KernelMode ? "small create (kernel)" : "small create"); break;
    case IRP_MJ_CLOSE: events().push_back("small close"); break;
    case IRP_MJ_DEVICE_CONTROL:
      if (stack->Parameters.DeviceIoControl.IoControlCode != 7) return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
      *static_cast<ULONG*>(irp->UserBuffer) = 77;
      return complete(irp, STATUS_SUCCESS, 4);
    default: break;
  }
  return complete(irp, STATUS_SUCCESS);
}

NTSTATUS small_entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  events().push_back("small loaded");
  for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_DEVICE_CONTROL})
    driver->MajorFunction[major] = small_dispatch;
  driver->DriverUnload = unload;
  return make_device(driver, u"\\Device\\Small1", u"\\DosDevices\\SMALL1");
}

// "smallbig": each control request is passed to the "small" device it opened
// by name, and its answer returned.
PFILE_OBJECT g_small_file = nullptr;
PDEVICE_OBJECT g_small_device = nullptr;

NTSTATUS forward(PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  PIRP inner = IoAllocateIrp(g_small_device->StackSize, FALSE);
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IO_STATUS_BLOCK result{};
  inner->UserEvent = &done;
  inner->UserIosb = &result;
  inner->UserBuffer = irp->UserBuffer;
  inner->RequestorMode = KernelMode;
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(inner);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->FileObject = g_small_file;
  next->Parameters.DeviceIoControl = stack->Parameters.DeviceIoControl;
  if (IoCallDriver(g_small_device, inner) == STATUS_PENDING)
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
  IoFreeIrp(inner);
  return complete(irp, result.Status, result.Information);
}

NTSTATUS big_dispatch(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  switch (stack->MajorFunction) {
    case IRP_MJ_CREATE: {
      UNICODE_STRING name;
      RtlInitUnicodeString(&name, u"\\??\\small1");
      return complete(irp, IoGetDeviceObjectPointer(&name, 0, &g_small_file, &g_small_device));
    }
    case IRP_MJ_CLOSE:
      ObDereferenceObject(g_small_file);
      break;
    case IRP_MJ_DEVICE_CONTROL: return forward(irp);
    default: break;
  }
  return complete(irp, STATUS_SUCCESS);
}

NTSTATUS big_entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  events().push_back("smallbig loaded");
  for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_DEVICE_CONTROL})
    driver->MajorFunction[major] = big_dispatch;
  driver->DriverUnload = unload;
  return make_device(driver, u"\\Device\\SmallBig", u"\\DosDevices\\SMALLBIG.DEV");
}

// The longest prefix picks the service: "SMALLBIG.DEV" is not the small
// driver's though "small" starts it too. The big driver's open of the small
// device loads the small driver, sends it a create of kernel mode and holds
// it until the big device's close. The open is as the Windows 95/98 side
// makes it: no access rights, no sharing, overlapped, and a request without
// an OVERLAPPED stays synchronous.
TEST(KernelServices, TheLongestPrefixServesAndDriversOpenDevicesByName) {
  zwin::kernel::register_service("small", "", small_entry, "small");
  zwin::kernel::register_service("smallbig", "", big_entry, "smallbig");
  HANDLE big = CreateFileA("\\\\.\\SMALLBIG.DEV", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, 0);
  ASSERT_NE(big, INVALID_HANDLE_VALUE);
  EXPECT_EQ(events(), (std::vector<std::string>{"smallbig loaded", "small loaded", "small create (kernel)"}));
  ULONG answer = 0;
  DWORD returned = 0;
  EXPECT_TRUE(DeviceIoControl(big, 7, nullptr, 0, &answer, sizeof answer, &returned, nullptr));
  EXPECT_EQ(answer, 77u);
  EXPECT_EQ(returned, 4u);
  EXPECT_FALSE(DeviceIoControl(big, 8, nullptr, 0, &answer, sizeof answer, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(big);
  EXPECT_EQ(events().back(), "small close");

  // A name nothing has.
  UNICODE_STRING missing;
  RtlInitUnicodeString(&missing, u"\\Device\\Nothing");
  PFILE_OBJECT file = nullptr;
  PDEVICE_OBJECT device = nullptr;
  EXPECT_EQ(IoGetDeviceObjectPointer(&missing, 0, &file, &device), STATUS_OBJECT_NAME_NOT_FOUND);
  // By the device's own name.
  RtlInitUnicodeString(&missing, u"\\DEVICE\\SMALL1");
  ASSERT_EQ(IoGetDeviceObjectPointer(&missing, 0, &file, &device), STATUS_SUCCESS);
  ObDereferenceObject(file);
  EXPECT_EQ(events().back(), "small close");
  zwin::kernel::unload_service("smallbig");
  zwin::kernel::unload_service("small");
}

}  // namespace
