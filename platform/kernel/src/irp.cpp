// Request packets: down a device stack by IofCallDriver, back up through the
// completion routines by IofCompleteRequest.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io_manager.h"
#include "win/kernel/io.h"
#include "win/kernel/mm.h"

namespace zwin::kernel {
namespace {

// Moves a request packet through a device stack and back. IofCallDriver steps the current location
// down and calls the dispatch routine of the driver there; IofCompleteRequest steps it up again
// and calls the completion routines on the way. The location counter and the stack pointer must
// move together, and running off either end aborts the process. send_request wraps the round trip
// for the host by waiting on an event that completion sets.
[[noreturn]] void bugcheck(const char* what) {
  std::fprintf(stderr, "kernel host: %s\n", what);
  std::abort();
}

bool invoke_routine(const IO_STACK_LOCATION& stack, NTSTATUS status, bool cancelled) {
  if (stack.CompletionRoutine == nullptr) return false;
  // Cancellation is tested before the status: a cancelled request calls the routine only with
  // SL_INVOKE_ON_CANCEL, even if it succeeded.
  if (cancelled) return stack.Control & SL_INVOKE_ON_CANCEL;
  return NT_SUCCESS(status) ? (stack.Control & SL_INVOKE_ON_SUCCESS) : (stack.Control & SL_INVOKE_ON_ERROR);
}

}  // namespace

NTSTATUS send_request(PDEVICE_OBJECT device, PIRP irp) {
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  // Set before the send, because the request may complete on another thread before IofCallDriver
  // returns.
  irp->HostCompletion = &done;
  NTSTATUS status = IofCallDriver(device, irp);
  if (status == STATUS_PENDING) {
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
  }
  // If the request was completed, its own status counts; otherwise all there is to report is what
  // the dispatch routine returned.
  return KeReadStateEvent(&done) ? irp->IoStatus.Status : status;
}

PIRP new_request(PDEVICE_OBJECT top, UCHAR major, UCHAR minor) {
  PIRP irp = IoAllocateIrp(top->StackSize, FALSE);
  if (irp == nullptr) return nullptr;
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = major;
  next->MinorFunction = minor;
  // Stands as the result if a driver completes the request without setting a status.
  irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
  return irp;
}

}  // namespace zwin::kernel

extern "C" {

PIRP IoAllocateIrp(CCHAR stack_size, BOOLEAN) {
  if (stack_size < 1) stack_size = 1;
  size_t bytes = sizeof(IRP) + sizeof(IO_STACK_LOCATION) * static_cast<size_t>(stack_size);
  auto* irp = static_cast<PIRP>(std::calloc(1, bytes));
  if (irp == nullptr) return nullptr;
  irp->Type = 6;
  irp->Size = static_cast<USHORT>(bytes);
  irp->StackCount = stack_size;
  // Starts one above the top location. With two locations the counter goes 3, 2, 1 over two calls,
  // and a third call reaches 0 and aborts.
  irp->CurrentLocation = static_cast<CHAR>(stack_size + 1);
  auto* stack = reinterpret_cast<PIO_STACK_LOCATION>(irp + 1);
  irp->Tail.Overlay.CurrentStackLocation = stack + stack_size;
  irp->Tail.Overlay.Thread = KeGetCurrentThread();
  return irp;
}

void IoFreeIrp(PIRP irp) { std::free(irp); }

NTSTATUS IofCallDriver(PDEVICE_OBJECT device, PIRP irp) {
  if (--irp->CurrentLocation <= 0) zwin::kernel::bugcheck("IofCallDriver past the last stack location");
  PIO_STACK_LOCATION stack = --irp->Tail.Overlay.CurrentStackLocation;
  stack->DeviceObject = device;
  PDRIVER_DISPATCH dispatch = device->DriverObject->MajorFunction[stack->MajorFunction];
  return dispatch(device, irp);
}

NTSTATUS PoCallDriver(PDEVICE_OBJECT device, PIRP irp) { return IofCallDriver(device, irp); }

void PoStartNextPowerIrp(PIRP) {}

void IofCompleteRequest(PIRP irp, CCHAR) {
  if (irp->CurrentLocation > irp->StackCount) zwin::kernel::bugcheck("IofCompleteRequest of a completed request");
  NTSTATUS status = irp->IoStatus.Status;
  if (status == STATUS_PENDING) zwin::kernel::bugcheck("IofCompleteRequest with STATUS_PENDING");
  while (irp->CurrentLocation <= irp->StackCount) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
    bool call = zwin::kernel::invoke_routine(*stack, irp->IoStatus.Status, irp->Cancel);
    PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
    PVOID context = stack->Context;
    // Routine, context and the decision to call were read out above, since this wipes them.
    std::memset(stack, 0, sizeof(*stack));
    irp->CurrentLocation++;
    irp->Tail.Overlay.CurrentStackLocation++;
    bool top = irp->CurrentLocation > irp->StackCount;
    if (call) {
      // The routine belongs to the driver one location up, so it gets that device, or null when
      // the sender above the stack set it.
      PDEVICE_OBJECT upper = top ? nullptr : IoGetCurrentIrpStackLocation(irp)->DeviceObject;
      // The routine has taken the request back and may have freed it, so it is not touched again.
      // A later IofCompleteRequest resumes from the current location.
      if (routine(upper, irp, context) == STATUS_MORE_PROCESSING_REQUIRED) return;
    } else if (irp->PendingReturned && !top) {
      // Without a routine to pass it on, the pending mark is carried up here.
      IoMarkIrpPending(irp);
    }
  }
  if (irp->UserIosb != nullptr) *irp->UserIosb = irp->IoStatus;
  if (irp->UserEvent != nullptr) KeSetEvent(irp->UserEvent, 0, FALSE);
  // Comes last: the waiter may free the request as soon as this event is set.
  if (irp->HostCompletion != nullptr) KeSetEvent(static_cast<PKEVENT>(irp->HostCompletion), 0, FALSE);
}

}  // extern "C"
