// The simulated bus under a driver: a new configuration while a loaded
// driver still holds the old slots' devices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/device.h"
#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"
#include "win/kernel/pci.h"

namespace {

// A device with one register window that reads as zero.
class QuietDevice : public zwin::kernel::pci::Device {
 public:
  std::vector<zwin::kernel::pci::Bar> bars() const override { return {{0x1000, true}}; }
  uint32_t read(int, uint64_t, int) override { return 0; }
  void write(int, uint64_t, uint32_t, int) override {}
};

// A driver that attaches one device to each device the bus offers and
// leaves when the bus removes it; what it saw, by slot.
struct Seen {
  std::vector<std::string> events;
  int devices = 0;  // of the driver, alive
};
Seen& seen() {
  static Seen s;
  return s;
}

struct Extension {
  PDEVICE_OBJECT lower;
};

NTSTATUS pass_down(PDEVICE_OBJECT device, PIRP irp) {
  IoSkipCurrentIrpStackLocation(irp);
  return IofCallDriver(static_cast<Extension*>(device->DeviceExtension)->lower, irp);
}

NTSTATUS dispatch_pnp(PDEVICE_OBJECT device, PIRP irp) {
  const UCHAR minor = IoGetCurrentIrpStackLocation(irp)->MinorFunction;
  if (minor == IRP_MN_START_DEVICE) seen().events.push_back("start");
  if (minor != IRP_MN_REMOVE_DEVICE) return pass_down(device, irp);
  seen().events.push_back("remove");
  PDEVICE_OBJECT lower = static_cast<Extension*>(device->DeviceExtension)->lower;
  const NTSTATUS status = pass_down(device, irp);
  IoDetachDevice(lower);
  IoDeleteDevice(device);
  --seen().devices;
  return status;
}

NTSTATUS add_device(PDRIVER_OBJECT driver, PDEVICE_OBJECT physical) {
  PDEVICE_OBJECT device = nullptr;
  if (NTSTATUS status = IoCreateDevice(driver, sizeof(Extension), nullptr, 0x8000, 0, FALSE, &device); !NT_SUCCESS(status))
    return status;
  static_cast<Extension*>(device->DeviceExtension)->lower = IoAttachDeviceToDeviceStack(device, physical);
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  seen().events.push_back("add");
  ++seen().devices;
  return STATUS_SUCCESS;
}

NTSTATUS entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  driver->MajorFunction[IRP_MJ_PNP] = dispatch_pnp;
  driver->DriverExtension->AddDevice = add_device;
  return STATUS_SUCCESS;
}

zwin::kernel::pci::SlotConfig quiet_slot() {
  zwin::kernel::pci::SlotConfig slot;
  slot.model = "quiet";
  slot.service = "quietdrv";
  slot.vector = 0;
  return slot;
}

// The quiet driver's service, its model and an empty record of what it saw;
// each test leaves the driver unloaded and the bus empty.
class KernelBus : public testing::Test {
 protected:
  void SetUp() override {
    zwin::kernel::pci::register_model("quiet", [](zwin::kernel::pci::Slot&) { return std::make_shared<QuietDevice>(); });
    zwin::kernel::register_service("quietdrv", "", entry, "quiet");
    seen() = {};
  }
  void TearDown() override {
    zwin::kernel::unload_service("quietdrv");
    zwin::kernel::configure_bus({});
  }
};

// The devices a driver still holds keep their slots: unloading the driver
// after the bus got a new configuration still removes them, and the next
// load serves the new slots.
TEST_F(KernelBus, ANewConfigurationKeepsTheSlotsOfHeldDevices) {
  zwin::kernel::configure_bus({quiet_slot()});
  ASSERT_EQ(zwin::kernel::load_service("quietdrv"), STATUS_SUCCESS);
  ASSERT_EQ(seen().devices, 1);
  const uint64_t old_window = zwin::kernel::bus_bar_address(1, 0);

  zwin::kernel::configure_bus({quiet_slot(), quiet_slot()});
  EXPECT_EQ(seen().devices, 1) << "the held device stays";
  EXPECT_NE(zwin::kernel::bus_bar_address(1, 0), old_window) << "the new slots are new boards";

  zwin::kernel::unload_service("quietdrv");
  EXPECT_EQ(seen().devices, 0) << "the old slot's device was removed";
  EXPECT_EQ(seen().events, (std::vector<std::string>{"add", "start", "remove"}));

  ASSERT_EQ(zwin::kernel::load_service("quietdrv"), STATUS_SUCCESS);
  EXPECT_EQ(seen().devices, 2) << "both new slots served";
  zwin::kernel::unload_service("quietdrv");
  EXPECT_EQ(seen().devices, 0);
}

// Opening a name of a driver whose board is not on the bus loads it to no
// avail; it is not kept, so a board configured afterwards is served at the
// next open.
TEST_F(KernelBus, ADriverLoadedForAnOpenWithoutItsBoardIsNotKept) {
  zwin::kernel::configure_bus({});
  EXPECT_EQ(CreateFileA("\\\\.\\quiet0", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(seen().devices, 0);

  zwin::kernel::configure_bus({quiet_slot()});
  // The driver makes no name of its own: the open still fails, but the
  // driver is loaded afresh and takes the board.
  EXPECT_EQ(CreateFileA("\\\\.\\quiet0", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(seen().devices, 1) << "the board configured after the first open is served";
  EXPECT_EQ(seen().events, (std::vector<std::string>{"add", "start"}));
  zwin::kernel::unload_service("quietdrv");
  EXPECT_EQ(seen().devices, 0);
}

}  // namespace
