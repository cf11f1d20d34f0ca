// Plug and Play and power requests, the count of requests in progress, and
// the removal of a board's device.

#include "board_memory.h"
#include "device_names.h"
#include "command_blocks.h"
#include "driver.h"

namespace acb {
namespace {

void AcbWDMIoIncrement(AcbBoardContext& board) {
  if (++board.requests_in_progress == 2) KeClearEvent(&board.stop_event);
}

void AcbWDMIoDecrement(AcbBoardContext& board) {
  LONG count = --board.requests_in_progress;
  if (count == 1) KeSetEvent(&board.stop_event, 0, FALSE);
  if (count == 0) KeSetEvent(&board.remove_event, 0, FALSE);
}

NTSTATUS AcbWDMDispatchPnpComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
  if (irp->PendingReturned) IoMarkIrpPending(irp);
  KeSetEvent(static_cast<PKEVENT>(context), 0, FALSE);
  return STATUS_MORE_PROCESSING_REQUIRED;
}

// Passes a request down and waits for the lower drivers' answer.
NTSTATUS AcbWDMSendIrpSynchronously(PDEVICE_OBJECT lower, PIRP irp) {
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IoCopyCurrentIrpStackLocationToNext(irp);
  IoSetCompletionRoutine(irp, AcbWDMDispatchPnpComplete, &done, TRUE, TRUE, TRUE);
  NTSTATUS status = IofCallDriver(lower, irp);
  if (status == STATUS_PENDING) {
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    status = irp->IoStatus.Status;
  }
  return status;
}

NTSTATUS pass_down(AcbBoardContext& board, PIRP irp) {
  IoSkipCurrentIrpStackLocation(irp);
  return IofCallDriver(board.lower_device, irp);
}

void wait_for(PKEVENT event) { KeWaitForSingleObject(event, Executive, KernelMode, FALSE, nullptr); }

// Query stop and query remove: no other Plug and Play request may be in
// progress when they pass down.
NTSTATUS query(AcbBoardContext& board, PIRP irp, ULONG state) {
  board.pnp_state = state;
  AcbWDMIoDecrement(board);
  wait_for(&board.stop_event);
  return pass_down(board, irp);
}

NTSTATUS remove(AcbBoardContext& board, PIRP irp) {
  board.pnp_state = kRemoved;
  NTSTATUS status = pass_down(board, irp);
  AcbWDMIoDecrement(board);
  AcbWDMIoDecrement(board);
  wait_for(&board.remove_event);
  AcbDeleteDeviceObject(board.device->DriverObject, board.device);
  return status;
}

}  // namespace

NTSTATUS AcbDispatchPnP(PDEVICE_OBJECT device, PIRP irp) {
  AcbBoardContext& board = context_of(device);
  if (board.pnp_state == kRemoved) return complete_request(irp, STATUS_DELETE_PENDING);
  AcbWDMIoIncrement(board);
  NTSTATUS status;
  switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE:
      status = AcbWDMSendIrpSynchronously(board.lower_device, irp);
      if (NT_SUCCESS(status)) status = AcbWDMStartDevice(device, irp);
      complete_request(irp, status);
      break;
    case IRP_MN_QUERY_STOP_DEVICE:
      return query(board, irp, kStopPending);
    case IRP_MN_QUERY_REMOVE_DEVICE:
      return query(board, irp, kRemovePending);
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
      status = AcbWDMSendIrpSynchronously(board.lower_device, irp);
      board.pnp_state = kStarted;
      complete_request(irp, status);
      break;
    case IRP_MN_STOP_DEVICE:
      board.pnp_state = kStopped;  // the windows, interrupt and configuration string stay
      status = pass_down(board, irp);
      break;
    case IRP_MN_SURPRISE_REMOVAL:
      board.pnp_state = kSurpriseRemoved;
      status = pass_down(board, irp);
      break;
    case IRP_MN_REMOVE_DEVICE:
      return remove(board, irp);
    default:
      status = pass_down(board, irp);
  }
  AcbWDMIoDecrement(board);
  return status;
}

NTSTATUS AcbDispatchPower(PDEVICE_OBJECT device, PIRP irp) {
  AcbBoardContext& board = context_of(device);
  PoStartNextPowerIrp(irp);
  if (board.pnp_state == kRemoved) return complete_request(irp, STATUS_DELETE_PENDING);
  IoSkipCurrentIrpStackLocation(irp);
  return PoCallDriver(board.lower_device, irp);
}

void AcbReleaseResources(AcbBoardContext& board) {
  if (board.interrupt != nullptr) {
    IoDisconnectInterrupt(board.interrupt);
    KeRemoveQueueDpc(&board.dpc);  // a DPC still queued must not run on a deleted device
  }
  board.interrupt = nullptr;
  board.interrupt_connected = false;
  if (board.registers.base != nullptr) MmUnmapIoSpace(const_cast<ULONG*>(board.registers.base), board.registers.length);
  if (board.memory.base != nullptr) MmUnmapIoSpace(const_cast<ULONG*>(board.memory.base), board.memory.length);
  board.registers = {};
  board.memory = {};
  board.pci_board = 0;
}

// A board without I/O ports (every board this driver starts has I/O base 0)
// gets no port reset: port 0 and its neighbours belong to other devices.
void AcbDeleteDeviceObject(PDRIVER_OBJECT, PDEVICE_OBJECT device) {
  AcbBoardContext& board = context_of(device);
  if (board.interrupt_connected && board.io_base_copy != 0) AcbxResetBoard(board, 0);
  AcbReleaseResources(board);
  acb_free_all_resources(board);
  acb_forget_board_addresses(board);
  if (board.link_name.Buffer != nullptr) {
    UNICODE_STRING full{};
    if (make_joined_name(&full, u"\\DosDevices\\", &board.link_name)) {
      IoDeleteSymbolicLink(&full);
      free_name(&full);
    }
  }
  free_name(&board.link_name);
  free_name(&board.device_name);
  if (board.lower_device != nullptr) IoDetachDevice(board.lower_device);
  board.lower_device = nullptr;
  IoDeleteDevice(device);
}

}  // namespace acb
