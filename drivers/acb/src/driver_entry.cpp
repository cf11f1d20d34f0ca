// Driver entry, adding a board's device, unload.

#include "cfg_table.h"
#include "command_blocks.h"
#include "device_names.h"
#include "driver.h"
#include "event_log.h"
#include "win/export.h"

namespace acb {

// Brings the driver up, gives each board its device and takes the devices down at unload.
// DriverEntry installs the dispatch routines and resets the driver-wide data held here; the system
// then calls AcbAddDevice for a board, which numbers it from that data and attaches its device to
// the stack. Windows and interrupt come later, with the Plug and Play start request.
DriverData& driver_data() {
  static DriverData data;
  return data;
}

NTSTATUS complete_request(PIRP irp, NTSTATUS status) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = 0;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  // Returns the parameter, since the request may be gone once it is completed.
  return status;
}

NTSTATUS AcbAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT physical_device) {
  ULONG number = driver_data().next_board;
  UNICODE_STRING name{};
  if (!AcbMakeDriverString(&name, u"\\Driver\\Acb", number)) {
    AcbLogError(driver, nullptr, 0, 0, 326, 0, kLogNoMemory, nullptr, nullptr);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = IoCreateDevice(driver, sizeof(AcbBoardContext), &name, kDeviceType, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) {
    free_name(&name);
    return status;
  }
  auto* board = new (device->DeviceExtension) AcbBoardContext;
  board->board_number = number;
  // Advanced only once the device exists, so a failed creation leaves the number for the next
  // board.
  driver_data().next_board = number + 1;
  board->device_name = name;
  board->pnp_state = kAdded;
  board->device = device;
  board->physical_device = physical_device;
  KeInitializeEvent(&board->remove_event, SynchronizationEvent, FALSE);
  KeInitializeEvent(&board->stop_event, SynchronizationEvent, TRUE);
  // The count starts at 1 for the device itself: a request raises it to 2 and clears stop_event,
  // its end sets that event again, and removal takes the count to 0, which sets remove_event.
  board->requests_in_progress = 1;
  device->Flags |= DO_POWER_PAGABLE | DO_DIRECT_IO;
  board->lower_device = IoAttachDeviceToDeviceStack(device, physical_device);
  if (board->lower_device == nullptr) {
    free_name(&board->device_name);
    IoDeleteDevice(device);
    return STATUS_UNSUCCESSFUL;
  }
  // Cleared last, as the I/O manager lets no one open the device while this flag is set.
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

// The loop ends because each deletion takes the device off the driver's list through
// IoDeleteDevice.
void AcbUnload(PDRIVER_OBJECT driver) {
  while (driver->DeviceObject != nullptr) AcbDeleteDeviceObject(driver, driver->DeviceObject);
}

}  // namespace acb

// Reads "BreakOnEntry" of the service key and breaks into the debugger when
// it is nonzero; installs the dispatch routines.
extern "C" ZWINAPI_EXPORT NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path) {
  ULONG break_on_entry = 0;
  ULONG no_value = 0;
  // The zeroed second entry ends the table.
  RTL_QUERY_REGISTRY_TABLE query[2] = {};
  query[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
  query[0].Name = const_cast<PWSTR>(u"BreakOnEntry");
  query[0].EntryContext = &break_on_entry;
  query[0].DefaultType = REG_DWORD;
  query[0].DefaultData = &no_value;
  query[0].DefaultLength = sizeof no_value;
  if (!NT_SUCCESS(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, registry_path->Buffer, query, nullptr, nullptr)))
    break_on_entry = 0;
  if (break_on_entry != 0) DbgBreakPoint();
  driver->MajorFunction[IRP_MJ_CREATE] = acb::AcbCreateDevice;
  driver->MajorFunction[IRP_MJ_CLOSE] = acb::AcbCloseDevice;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = acb::AcbDeviceControl;
  driver->MajorFunction[IRP_MJ_PNP] = acb::AcbDispatchPnP;
  driver->MajorFunction[IRP_MJ_POWER] = acb::AcbDispatchPower;
  driver->DriverUnload = acb::AcbUnload;
  driver->DriverExtension->AddDevice = acb::AcbAddDevice;
  // Driver-wide data starts afresh at each load, as a newly loaded image's
  // does, also where the image stays mapped between loads.
  acb::driver_data() = {};
  acb::cfg_clear();
  acb::AcbInitializeProto();
  return STATUS_SUCCESS;
}
