// Board devices: adding and starting boards, their names, configuration
// strings and event-log entries, open and close, Plug and Play and power.

#include <cstring>

#include "cfg_table.h"
#include "driver_fixture.h"
#include "event_log.h"
#include "win/error.h"

namespace acbtest {
namespace {

namespace kt = zwin::kernel::testing;

std::string cfg_string(HANDLE h, DWORD index, DWORD* status_out = nullptr) {
  char text[ACB_CFG_STRING_CHARS + 1];
  std::memset(text, 'x', sizeof text);
  DWORD status = kUntouched;
  AcbCfgBlock block{&status, index, text, 0};
  EXPECT_TRUE(DriverTest::control(h, IOCTL_ACB_GET_CFG_STRING, block));
  if (status_out != nullptr) *status_out = status;
  return std::string(text, strnlen(text, sizeof text));
}

TEST_F(DriverTest, TwoBoardsGetTheirConfigurationStrings) {
  boards({board_slot(0, 59), board_slot(1, 0)});
  HANDLE first = open("acb1");
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(open("ACB2"), INVALID_HANDLE_VALUE);  // names do not care for case
  EXPECT_EQ(cfg_string(first, 0), "engine1 TX3090 12D 59");
  EXPECT_EQ(cfg_string(first, 1), "engine2 TX3095 12E  -1");
  // Past the last entry: one zero byte, status 0.
  char text[4] = {'x', 'x', 'x', 'x'};
  DWORD status = kUntouched;
  AcbCfgBlock block{&status, 3, text, 0};
  ASSERT_TRUE(control(first, IOCTL_ACB_GET_CFG_STRING, block));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(text[1], 'x');
  // The record of the board behind the device.
  AcbGspDefinition gsp{};
  std::memset(&gsp, 0xEE, sizeof gsp);
  AcbRecordBlock record{&status, &gsp};
  ASSERT_TRUE(control(first, IOCTL_ACB_GET_GSP_DEFINITION, record));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(gsp.boardNumber, 1u);
  EXPECT_EQ(gsp.ioBase, 0u);
  EXPECT_EQ(gsp.irq, 59);
  EXPECT_EQ(gsp.boardType, 11);
  EXPECT_EQ(gsp.reserved, 0);
}

TEST_F(DriverTest, PutConfigurationStringReplacesWithinItsLength) {
  one_board();
  HANDLE h = open("acb1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  struct Case {
    DWORD index;
    std::string text;
    DWORD status;
    std::string after;
  } cases[] = {
      {0, "engine1 TX3090 12D 59 L", 0, "engine1 TX3090 12D 59 L"},
      {0, std::string(70, 'a'), 0, std::string(70, 'a')},
      // Longer than an entry holds: refused, the entry stays.
      {0, std::string(71, 'b'), ACB_STATUS_BAD_CALLER_MEMORY, std::string(70, 'a')},
      {0, "", 0, ""},
      // An index past the last entry: status 0, nothing changes.
      {2, "engine3", 0, ""},
  };
  for (const Case& c : cases) {
    DWORD status = kUntouched;
    std::string text = c.text;
    AcbCfgBlock block{&status, c.index, text.data(), static_cast<DWORD>(text.size())};
    ASSERT_TRUE(control(h, IOCTL_ACB_PUT_CFG_STRING, block));
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(cfg_string(h, 0), c.after) << c.text;
  }
  // A text the caller cannot read.
  DWORD status = kUntouched;
  AcbCfgBlock unreadable{&status, 0, reinterpret_cast<char*>(16), 5};
  ASSERT_TRUE(control(h, IOCTL_ACB_PUT_CFG_STRING, unreadable));
  EXPECT_EQ(status, ACB_STATUS_BAD_CALLER_MEMORY);
  // A buffer the caller cannot write.
  AcbCfgBlock unwritable{&status, 0, const_cast<char*>("read-only"), 0};
  status = kUntouched;
  ASSERT_TRUE(control(h, IOCTL_ACB_GET_CFG_STRING, unwritable));
  EXPECT_EQ(status, ACB_STATUS_BAD_CALLER_MEMORY);
}

NTSTATUS complete_success(PDEVICE_OBJECT, PIRP irp) {
  irp->IoStatus.Status = STATUS_SUCCESS;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

// Adds a device to the driver over a physical device of a bus of the test's;
// the driver's device, or null.
PDEVICE_OBJECT add_extra_board() {
  static DRIVER_OBJECT bus{};
  bus.MajorFunction[IRP_MJ_PNP] = complete_success;
  PDEVICE_OBJECT physical = nullptr;
  if (IoCreateDevice(&bus, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &physical) != STATUS_SUCCESS) return nullptr;
  physical->Flags &= ~DO_DEVICE_INITIALIZING;
  PDRIVER_OBJECT driver = DriverTest::driver();
  if (driver->DriverExtension->AddDevice(driver, physical) != STATUS_SUCCESS) return nullptr;
  return physical->AttachedDevice;
}

// Adds a device as add_extra_board does and starts it with the windows and interrupt of the board in `slot`; the
// start's status.
NTSTATUS start_extra_board(int slot) {
  CM_PARTIAL_RESOURCE_DESCRIPTOR parts[3] = {};
  parts[0].Type = CmResourceTypeMemory;
  parts[0].u.Memory.Start.QuadPart = static_cast<LONGLONG>(zwin::kernel::bus_bar_address(slot, 0));
  parts[0].u.Memory.Length = acbboard::kRegisterWindowBytes;
  parts[1].Type = CmResourceTypeMemory;
  parts[1].u.Memory.Start.QuadPart = static_cast<LONGLONG>(zwin::kernel::bus_bar_address(slot, 1));
  parts[1].u.Memory.Length =
      static_cast<ULONG>(static_cast<acbboard::Board&>(*zwin::kernel::bus_device(slot)).memory_window_bytes());
  parts[2].Type = CmResourceTypeInterrupt;
  parts[2].u.Interrupt.Vector = 59;
  parts[2].u.Interrupt.Level = 11;
  alignas(8) static uint8_t list_bytes[sizeof(CM_RESOURCE_LIST) + sizeof parts] = {};
  auto* list = reinterpret_cast<PCM_RESOURCE_LIST>(list_bytes);
  list->Count = 1;
  list->List[0].PartialResourceList.Count = 3;
  std::memcpy(list->List[0].PartialResourceList.PartialDescriptors, parts, sizeof parts);
  PDEVICE_OBJECT device = add_extra_board();
  if (device == nullptr) return STATUS_UNSUCCESSFUL;
  PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
  PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
  stack->MajorFunction = IRP_MJ_PNP;
  stack->MinorFunction = IRP_MN_START_DEVICE;
  stack->Parameters.StartDevice.AllocatedResources = list;
  stack->Parameters.StartDevice.AllocatedResourcesTranslated = list;
  NTSTATUS status = IofCallDriver(device, irp);
  IoFreeIrp(irp);
  return status;
}

// Four entries in a driver's life: a fifth board, added after four started
// (and one of them removed), fails its start for want of an entry.
TEST_F(DriverTest, TheFifthStartFailsForWantOfAnEntry) {
  boards({board_slot(), board_slot(), board_slot(), board_slot()});
  ASSERT_NE(open("acb4"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(acb::cfg_record_count(), 4u);
  // A stopped board keeps its entry and starts again without another.
  EXPECT_EQ(zwin::kernel::bus_stop(1), STATUS_SUCCESS);
  EXPECT_EQ(zwin::kernel::bus_start(1), STATUS_SUCCESS);
  EXPECT_EQ(acb::cfg_record_count(), 4u);
  EXPECT_EQ(zwin::kernel::bus_remove(2), STATUS_SUCCESS);
  // A fifth device on the resources of board 4, under a bus of the test's.
  EXPECT_EQ(start_extra_board(4), STATUS_INSUFFICIENT_RESOURCES);
  EXPECT_EQ(acb::cfg_record_count(), 4u);
}

TEST_F(DriverTest, ABoardOfAnotherKindDoesNotStart) {
  boards({board_slot(0), board_slot(2)});
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(open("acb2"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(start_extra_board(2), STATUS_NO_SUCH_DEVICE);
  EXPECT_TRUE(kt::error_log().empty());
  EXPECT_EQ(acb::cfg_record_count(), 1u);
}

TEST_F(DriverTest, AStaticRecordWithoutItsMarkDoesNotStart) {
  auto slot = board_slot();
  slot.properties["BadStaticMark"] = "1";
  boards({slot});
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(kt::error_log().empty());
}

TEST_F(DriverTest, AFailedInterruptConnectionIsLogged) {
  one_board();
  kt::fail(kt::Fault::connect_interrupt, 0, 1, static_cast<NTSTATUS>(0xC000009C));
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  auto log = kt::error_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<ULONG>(log[0].error_code), 0xE0170001u);
  EXPECT_EQ(log[0].unique_value, 980u);
  EXPECT_EQ(log[0].final_status, static_cast<NTSTATUS>(0xC000009C));
  ASSERT_EQ(log[0].texts.size(), 1u);
  EXPECT_EQ(log[0].texts[0], u"\\Driver\\Acb1");
  EXPECT_TRUE(log[0].dump.empty());
}

TEST_F(DriverTest, AFailedMappingIsLogged) {
  one_board();
  kt::fail(kt::Fault::map_io_space, 0, 1);
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  auto log = kt::error_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<ULONG>(log[0].error_code), 0xE0170010u);
  EXPECT_EQ(log[0].unique_value, 784u);
  EXPECT_EQ(log[0].final_status, 0);
  ASSERT_EQ(log[0].texts.size(), 1u);
  EXPECT_EQ(log[0].texts[0], u"\\Driver\\Acb1");
}

// A link that cannot be made is logged; the board starts but cannot be
// opened from user mode.
TEST_F(DriverTest, AFailedLinkLeavesTheBoardStartedButUnreachable) {
  one_board();
  kt::fail(kt::Fault::symbolic_link, 0, 1, STATUS_OBJECT_NAME_COLLISION);
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  auto log = kt::error_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<ULONG>(log[0].error_code), 0xA017000Bu);
  EXPECT_EQ(log[0].unique_value, 416u);
  EXPECT_EQ(log[0].final_status, STATUS_OBJECT_NAME_COLLISION);
  ASSERT_EQ(log[0].texts.size(), 2u);
  EXPECT_EQ(log[0].texts[0], u"\\DosDevices\\ACB1");
  EXPECT_EQ(log[0].texts[1], u"\\Driver\\Acb1");
  EXPECT_EQ(acb::cfg_record_count(), 1u);
}

TEST_F(DriverTest, NoPoolForTheDeviceNameFailsTheAdd) {
  one_board();
  // The bus's own device takes the first block of pool, the name the next.
  kt::fail(kt::Fault::pool, 1, 1);
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  auto log = kt::error_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<ULONG>(log[0].error_code), 0xE0170003u);
  EXPECT_EQ(log[0].unique_value, 326u);
  EXPECT_EQ(log[0].source, "\\Driver\\acb");
}

// A board whose device the system added but never started answers an open
// with STATUS_DEVICE_DOES_NOT_EXIST.
TEST_F(DriverTest, OpenBeforeStartFails) {
  one_board();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  ASSERT_NE(add_extra_board(), nullptr);
  acb::AcbBoardContext* added = context(2);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->pnp_state, acb::kAdded);
  PIRP irp = IoAllocateIrp(added->device->StackSize, FALSE);
  ASSERT_NE(irp, nullptr);
  IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_CREATE;
  EXPECT_EQ(IofCallDriver(added->device, irp), STATUS_DEVICE_DOES_NOT_EXIST);
  IoFreeIrp(irp);
}

// The board's command state goes with its last handle, not with the first
// one closed.
TEST_F(DriverTest, OnlyTheLastCloseClosesTheBoard) {
  one_board();
  HANDLE first = open("acb1");
  HANDLE second = open("acb1");
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  acb::AcbBoardContext* board = context(1);
  EXPECT_EQ(board->open_flag, 1);
  EXPECT_EQ(board->interrupt_flag, 59);
  board->blocks_valid = 1;
  close(first);
  EXPECT_EQ(board->open_flag, 1);
  EXPECT_EQ(board->open_count, 1);
  EXPECT_EQ(board->blocks_valid, 1u);
  close(second);
  EXPECT_EQ(board->open_flag, 0);
  EXPECT_EQ(board->open_count, 0);
  EXPECT_EQ(board->blocks_valid, 0u);
}

TEST_F(DriverTest, BreakOnEntryBreaksIntoTheDebugger) {
  zwin::kernel::set_service_value("acb", "BreakOnEntry", 1);
  struct NoBreakAfter {
    ~NoBreakAfter() { zwin::kernel::set_service_value("acb", "BreakOnEntry", 0); }
  } no_break_after;
  one_board();
  uint32_t before = kt::breakpoints();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(kt::breakpoints(), before + 1);
}

TEST_F(DriverTest, NoBreakWithoutTheValue) {
  one_board();
  uint32_t before = kt::breakpoints();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(kt::breakpoints(), before);
}

TEST_F(DriverTest, RemovalDeletesTheLinkAndFreesTheNames) {
  boards({board_slot(), board_slot()});
  HANDLE h = open("acb1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  close(h);
  size_t pool_before = kt::pool_blocks();
  EXPECT_EQ(zwin::kernel::bus_remove(1), STATUS_SUCCESS);
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_NE(open("acb2"), INVALID_HANDLE_VALUE);
  EXPECT_LT(kt::pool_blocks(), pool_before);  // the names and the device's context went
  // Removal resets no ports of a board without I/O ports.
  EXPECT_EQ(zwin::kernel::bus_remove(2), STATUS_SUCCESS);
}

TEST_F(DriverTest, UnloadTakesEveryBoardAway) {
  boards({board_slot(), board_slot()});
  HANDLE h = open("acb2");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  close(h);
  size_t pool_before = kt::pool_blocks();
  zwin::kernel::unload_service("acb");
  EXPECT_LT(kt::pool_blocks(), pool_before);
  // A later open loads the driver again, which numbers the boards from 1
  // again, as a newly loaded image does (its objects stay linked in this
  // suite), with a configuration table of its own: the two boards again.
  EXPECT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(open("acb3"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(acb::cfg_record_count(), 2u);
}

TEST_F(DriverTest, PlugAndPlayStatesAndPower) {
  one_board();
  HANDLE h = open("acb1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  acb::AcbBoardContext* board = context(1);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->pnp_state, acb::kStarted);
  EXPECT_EQ(zwin::kernel::bus_stop(1), STATUS_SUCCESS);
  EXPECT_EQ(board->pnp_state, acb::kStopped);
  EXPECT_NE(board->memory.base, nullptr);  // a stop keeps the windows
  EXPECT_EQ(zwin::kernel::bus_start(1), STATUS_SUCCESS);
  EXPECT_EQ(board->pnp_state, acb::kStarted);
  EXPECT_EQ(zwin::kernel::bus_set_power(1, PowerDeviceD3), STATUS_SUCCESS);
  EXPECT_EQ(board->requests_in_progress.load(), 1);
  // The board is pulled: removal waits for the last handle.
  EXPECT_EQ(zwin::kernel::bus_surprise_remove(1), STATUS_SUCCESS);
  EXPECT_EQ(board->pnp_state, acb::kSurpriseRemoved);
  close(h);
  EXPECT_EQ(open("acb1"), INVALID_HANDLE_VALUE);
}

TEST_F(DriverTest, TheDriverImageServesTheBoard) {
  zwin::kernel::register_service("acb", "acb.sys", nullptr, "acb");
  one_board(1, 0);
  HANDLE h = open("acb1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(cfg_string(h, 0), "engine1 TX3095 12D  -1");
  EXPECT_EQ(zwin::kernel::bus_remove(1), STATUS_SUCCESS);
}

TEST_F(DriverTest, TheMessageTableHoldsEveryCodeTheDriverWrites) {
  for (ULONG code : {0xA017000Bu, 0xE0170001u, 0xE0170003u, 0xE0170010u}) {
    bool found = false;
    for (const acb::EventMessage& m : acb::kEventMessages) {
      if (m.code != code) continue;
      found = true;
      std::string text = m.text;
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    }
    EXPECT_TRUE(found) << std::hex << code;
  }
}

}  // namespace

namespace {
PDRIVER_OBJECT g_driver = nullptr;
}  // namespace

PDRIVER_OBJECT DriverTest::driver() { return g_driver; }

NTSTATUS DriverTest::entry(PDRIVER_OBJECT driver, PUNICODE_STRING path) {
  g_driver = driver;
  return DriverEntry(driver, path);
}

acb::AcbBoardContext* DriverTest::context(int number) {
  for (PDEVICE_OBJECT d = g_driver != nullptr ? g_driver->DeviceObject : nullptr; d != nullptr; d = d->NextDevice) {
    if (acb::context_of(d).board_number == static_cast<ULONG>(number)) return &acb::context_of(d);
  }
  return nullptr;
}

}  // namespace acbtest
