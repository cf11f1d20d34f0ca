// Starting a board: its windows and interrupt from the start request's
// resource lists, its kind from the static PROM record, its configuration
// string, its DPC and interrupt, its link.

#include "board_memory.h"
#include "board_os.h"
#include "cfg_table.h"
#include "device_names.h"
#include "driver.h"
#include "event_log.h"

namespace acb {
namespace {

// Turns a start request into a running board. AcbWDMStartDevice maps the windows and notes the
// interrupt, reads the board's kind from its PROM record, makes the configuration string, connects
// the interrupt and creates the link, with the results kept in the board context for the later
// steps. A step that fails ends the start, except the link. Once interrupt_connected is set, a
// later start skips all of this.
constexpr ULONG kMemoryWindowThreshold = 0x400000;  // 4 MB
constexpr ULONG kScbAddress = 0x40000400;
constexpr USHORT kTypeTx3090 = 11;
constexpr USHORT kTypeTx3095 = 12;
constexpr AcbBitByteRecord kAddressing = {1, {8, 8, 31, 0xFFE0, 1}};

// Maps the translated memory ranges and keeps the interrupt's values; a
// failing mapping is logged and ends the start with 0xE0170010.
NTSTATUS take_resources(AcbBoardContext& board, PIO_STACK_LOCATION stack) {
  PCM_RESOURCE_LIST raw = stack->Parameters.StartDevice.AllocatedResources;
  PCM_RESOURCE_LIST translated = stack->Parameters.StartDevice.AllocatedResourcesTranslated;
  // Not an error here: the windows stay null and AcbWDMStartDevice then fails with
  // STATUS_NO_SUCH_DEVICE.
  if (raw == nullptr || translated == nullptr) return STATUS_SUCCESS;
  const CM_PARTIAL_RESOURCE_LIST& raw_list = raw->List[0].PartialResourceList;
  const CM_PARTIAL_RESOURCE_LIST& list = translated->List[0].PartialResourceList;
  // The two lists run in parallel. The raw one only bounds the loop; the values come from the
  // translated one, which mapping and connecting need.
  for (ULONG i = 0; i < raw_list.Count && i < list.Count; ++i) {
    const CM_PARTIAL_RESOURCE_DESCRIPTOR& d = zwin::kernel::partial_descriptors(list)[i];
    if (d.Type == CmResourceTypeInterrupt) {
      board.interrupt_level = static_cast<KIRQL>(d.u.Interrupt.Level);
      board.interrupt_vector = d.u.Interrupt.Vector;
      board.affinity = d.u.Interrupt.Affinity;
      board.interrupt_mode = (d.Flags & 1) ? Latched : LevelSensitive;
    } else if (d.Type == CmResourceTypeMemory) {
      // Size alone tells the windows apart: a range of 0x400000 bytes or more is taken as the
      // memory window, one of 0x3FFFFF or less as the registers.
      Window& window = d.u.Memory.Length >= kMemoryWindowThreshold ? board.memory : board.registers;
      auto* base = static_cast<volatile ULONG*>(MmMapIoSpace(d.u.Memory.Start, d.u.Memory.Length, MmNonCached));
      if (base == nullptr) {
        AcbLogError(board.device->DriverObject, board.device, 0, 0, 784, 0, kLogNoSystemPages, &board.device_name,
                    nullptr);
        return kLogNoSystemPages;
      }
      window = {base, d.u.Memory.Length, d.u.Memory.Start};
    }
  }
  return STATUS_SUCCESS;
}

// The board record, addressing description and kind.
NTSTATUS identify_board(AcbBoardContext& board) {
  board.board.boardNumber = board.board_number;
  board.pnp_state = kStarted;
  board.board.irq = static_cast<LONG>(board.interrupt_vector);
  board.scb_address = kScbAddress;
  board.swap_blocks = 1;
  board.addressing = kAddressing;
  board.board.boardType = kTypeTx3090;
  AcbStaticProm prom{};
  if (AcbReadStaticProm(board, &prom) != 0) return STATUS_NO_SUCH_DEVICE;
  // Kind 0 becomes type 11 and kind 1 type 12; a higher kind ends the start.
  if (prom.board_kind > 1) return STATUS_NO_SUCH_DEVICE;
  board.board.boardType = prom.board_kind == 0 ? kTypeTx3090 : kTypeTx3095;
  return STATUS_SUCCESS;
}

// The lock and the DPC are set up first, because the service routine, which queues the DPC, can
// run as soon as IoConnectInterrupt has connected it.
NTSTATUS connect_interrupt(AcbBoardContext& board) {
  KeInitializeSpinLock(&board.board_lock);
  KeInitializeDpc(&board.dpc, AcbDpcRoutine, board.device);
  NTSTATUS status = IoConnectInterrupt(&board.interrupt, AcbInterruptServiceRoutine, board.device, nullptr,
                                       board.interrupt_vector, board.interrupt_level, board.interrupt_level,
                                       board.interrupt_mode, board.pci_board != 0, board.affinity, FALSE);
  if (!NT_SUCCESS(status)) {
    AcbLogError(board.device->DriverObject, board.device, 0, 0, 980, status, kLogInterruptClaimed, &board.device_name,
                nullptr);
    // Keeps AcbReleaseResources from disconnecting an interrupt that was never connected.
    board.interrupt = nullptr;
    return status;
  }
  board.interrupt_connected = true;
  return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS AcbCreateSymbolicLink(AcbBoardContext& board) {
  PDRIVER_OBJECT driver = board.device->DriverObject;
  // A name kept from an earlier call is used again; AcbDeleteDeviceObject needs it to delete the
  // link and then frees it.
  if (board.link_name.Buffer == nullptr && !AcbMakeDriverString(&board.link_name, u"ACB", board.board_number)) {
    AcbLogError(driver, board.device, 0, 0, 384, 0, kLogNoMemory, nullptr, nullptr);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  UNICODE_STRING full{};
  if (!make_joined_name(&full, u"\\DosDevices\\", &board.link_name)) {
    AcbLogError(driver, board.device, 0, 0, 401, 0, kLogNoMemory, nullptr, nullptr);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  NTSTATUS status = IoCreateSymbolicLink(&full, &board.device_name);
  if (!NT_SUCCESS(status))
    AcbLogError(driver, board.device, 0, 0, 416, status, kLogLinkFailed, &full, &board.device_name);
  free_name(&full);
  return status;
}

// A start after a stop finds the windows mapped, the interrupt connected and
// the configuration string made: it only marks the board started again.
NTSTATUS AcbWDMStartDevice(PDEVICE_OBJECT device, PIRP irp) {
  AcbBoardContext& board = context_of(device);
  if (board.interrupt_connected) {
    board.pnp_state = kStarted;
    return STATUS_SUCCESS;
  }
  board.registers = {};
  board.memory = {};
  board.board.ioBase = 0;
  // Set before connect_interrupt, which passes it on as leave to share the vector.
  board.pci_board = 1;
  if (NTSTATUS status = take_resources(board, IoGetCurrentIrpStackLocation(irp)); !NT_SUCCESS(status)) return status;
  // Both windows are needed, so a start with only one memory range, or with ranges all on one side
  // of the threshold, fails here.
  if (board.registers.base == nullptr || board.memory.base == nullptr) return STATUS_NO_SUCH_DEVICE;
  if (NTSTATUS status = identify_board(board); !NT_SUCCESS(status)) return status;
  if (!AcbNTCreateCFGRecord(board.board.boardType, board.board.ioBase, board.board.irq, board.registers.base,
                            board.board_number))
    return STATUS_INSUFFICIENT_RESOURCES;
  if (NTSTATUS status = connect_interrupt(board); !NT_SUCCESS(status)) return status;
  // A failed link is logged but does not fail the start: the board runs without that name.
  AcbCreateSymbolicLink(board);
  return STATUS_SUCCESS;
}

}  // namespace acb
