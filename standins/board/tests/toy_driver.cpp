// The toy driver: device "\Device\Toy1", link "TOY1".

#include "toy_driver.h"

#include <cstring>

#include "acbboard/board.h"
#include "win/kernel/host.h"

namespace toy {

// Runs a minimal plug and play driver whose whole condition lives in one State object, reached
// through this function by the driver and the tests alike. Adding a device creates and attaches
// it, starting it reads the resources, maps both windows and connects the interrupt, and stopping
// or removing it undoes that. Requests leave their names in the event list as they arrive, and the
// interrupt routine hands on to a DPC that notes where it ran and signals an event. Since the
// object is static, events and counts stay from one use to the next until someone resets them.
State& state() {
  static State s;
  return s;
}

namespace {

// Returns the status it was given and doesn't read it back from the request, which may no longer
// exist once it has been completed.
NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS on_lower_done(PDEVICE_OBJECT, PIRP irp, PVOID context) {
  // The event matters only if a lower driver returned pending, because otherwise the sender
  // doesn't wait on it.
  if (irp->PendingReturned) KeSetEvent(static_cast<PKEVENT>(context), 0, FALSE);
  // Stops the completion here, so the request still belongs to the sender, which completes it
  // later with its own result.
  return STATUS_MORE_PROCESSING_REQUIRED;
}

// Passes a request down and waits for the lower drivers.
NTSTATUS send_down_and_wait(PIRP irp) {
  // The event can live on this stack because the function doesn't return before a pending request
  // is done.
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  // The next location needs its own copy of the parameters, as the completion routine is stored
  // there. Skipping the location, as pass_down does, would leave no place for it.
  IoCopyCurrentIrpStackLocationToNext(irp);
  IoSetCompletionRoutine(irp, on_lower_done, &done, TRUE, TRUE, TRUE);
  NTSTATUS status = IofCallDriver(state().lower, irp);
  if (status == STATUS_PENDING) {
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    // STATUS_PENDING is not a result; the final one is in the request after the wait.
    status = irp->IoStatus.Status;
  }
  return status;
}

NTSTATUS pass_down(PIRP irp) {
  // The lower driver reuses this stack location, so no completion routine is set and the request
  // must not be touched after the call.
  IoSkipCurrentIrpStackLocation(irp);
  return IofCallDriver(state().lower, irp);
}

BOOLEAN isr(PKINTERRUPT, PVOID) {
  State& s = state();
  // The register constants are byte offsets and the pointer steps in 4-byte units, hence the
  // division.
  ULONG doorbell = READ_REGISTER_ULONG(s.registers + acbboard::kLocalToPciDoorbell / 4);
  bool mine = doorbell & 1;
  // Writes back only bit 0, the one tested above. The read that follows records what the register
  // holds afterwards, for the tests to compare.
  if (mine) WRITE_REGISTER_ULONG(s.registers + acbboard::kLocalToPciDoorbell / 4, 1);
  s.doorbell_after_isr = READ_REGISTER_ULONG(s.registers + acbboard::kLocalToPciDoorbell / 4);
  (mine ? s.isr_claimed : s.isr_passed)++;
  s.events.push_back(mine ? "isr-mine" : "isr-not-mine");
  KeInsertQueueDpc(&s.dpc, nullptr, nullptr);
  // The interrupt is connected as shared, so the return value tells the kernel whether this device
  // raised it.
  return mine;
}

void dpc(PKDPC, PVOID, PVOID, PVOID) {
  State& s = state();
  // Queuing a DPC that is already queued does nothing, so this count can be lower than the number
  // of interrupts.
  s.dpc_count++;
  s.dpc_thread = KeGetCurrentThread();
  s.dpc_irql = KeGetCurrentIrql();
  s.events.push_back("dpc");
  KeSetEvent(&s.dpc_ran, 0, FALSE);
}

void read_resources(PIO_STACK_LOCATION stack) {
  Resources& r = state().resources;
  PCM_RESOURCE_LIST translated = stack->Parameters.StartDevice.AllocatedResourcesTranslated;
  // Without a list the resources keep their values; on a first start these are zero, and start
  // refuses them.
  if (translated == nullptr) return;
  CM_PARTIAL_RESOURCE_LIST& list = translated->List[0].PartialResourceList;
  for (ULONG i = 0; i < list.Count; ++i) {
    CM_PARTIAL_RESOURCE_DESCRIPTOR& d = zwin::kernel::partial_descriptors(list)[i];
    // The two memory ranges are told apart by size, not by their order in the list: under 4 MiB is
    // the register window, anything from 0x400000 up is the board's memory.
    if (d.Type == CmResourceTypeMemory && d.u.Memory.Length < 0x400000) {
      r.register_physical = d.u.Memory.Start;
      r.register_length = d.u.Memory.Length;
    } else if (d.Type == CmResourceTypeMemory) {
      r.memory_physical = d.u.Memory.Start;
      r.memory_length = d.u.Memory.Length;
    } else if (d.Type == CmResourceTypeInterrupt) {
      r.vector = d.u.Interrupt.Vector;
      r.level = static_cast<KIRQL>(d.u.Interrupt.Level);
      r.affinity = d.u.Interrupt.Affinity;
      r.latched = d.Flags & CM_RESOURCE_INTERRUPT_LATCHED;
      r.has_interrupt = true;
    }
  }
}

NTSTATUS start(PIO_STACK_LOCATION stack) {
  State& s = state();
  // Runs only after the lower drivers have started the device. A failure further down returns at
  // once and leaves finished steps recorded in the state, where release finds them.
  read_resources(stack);
  Resources& r = s.resources;
  if (r.register_length == 0 || r.memory_length == 0 || !r.has_interrupt) return STATUS_INSUFFICIENT_RESOURCES;
  s.registers = static_cast<volatile ULONG*>(MmMapIoSpace(r.register_physical, r.register_length, MmNonCached));
  if (s.registers == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  s.memory = static_cast<volatile ULONG*>(MmMapIoSpace(r.memory_physical, r.memory_length, MmNonCached));
  if (s.memory == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  void* scratch = ExAllocatePoolWithTag(NonPagedPool, 64, 0x20796F54);
  if (scratch == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  // Nothing is kept from this allocation; its only effect on the start is to fail it when the pool
  // has no memory.
  ExFreePoolWithTag(scratch, 0x20796F54);
  // The DPC, its event and the register mapping must be ready before the interrupt is connected,
  // since the interrupt routine can run as soon as it is and uses them.
  KeInitializeDpc(&s.dpc, dpc, nullptr);
  KeInitializeEvent(&s.dpc_ran, SynchronizationEvent, FALSE);
  NTSTATUS status = IoConnectInterrupt(&s.interrupt, isr, nullptr, nullptr, r.vector, r.level, r.level,
                                       r.latched ? Latched : LevelSensitive, TRUE, r.affinity, FALSE);
  if (!NT_SUCCESS(status)) return status;
  // Bits are added to the register's present value, and only now, when there is a routine
  // connected to answer an interrupt.
  WRITE_REGISTER_ULONG(s.registers + acbboard::kInterruptControl / 4,
                       READ_REGISTER_ULONG(s.registers + acbboard::kInterruptControl / 4) | 0x30300);
  UNICODE_STRING link;
  UNICODE_STRING name;
  RtlInitUnicodeString(&link, u"\\DosDevices\\TOY1");
  RtlInitUnicodeString(&name, u"\\Device\\Toy1");
  return IoCreateSymbolicLink(&link, &name);
}

void release() {
  State& s = state();
  // The interrupt goes first, because its routine reads the registers unmapped below. The null
  // checks and resets let this run after a partial start, or at removal after a stop.
  if (s.interrupt != nullptr) IoDisconnectInterrupt(s.interrupt);
  s.interrupt = nullptr;
  if (s.registers != nullptr) MmUnmapIoSpace(const_cast<ULONG*>(s.registers), s.resources.register_length);
  if (s.memory != nullptr) MmUnmapIoSpace(const_cast<ULONG*>(s.memory), s.resources.memory_length);
  s.registers = s.memory = nullptr;
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, u"\\DosDevices\\TOY1");
  // The link has to go, or the next start would fail to create the same name again.
  IoDeleteSymbolicLink(&link);
}

NTSTATUS dispatch_pnp(PDEVICE_OBJECT device, PIRP irp) {
  State& s = state();
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  switch (stack->MinorFunction) {
    case IRP_MN_START_DEVICE: {
      s.events.push_back("start");
      NTSTATUS status = send_down_and_wait(irp);
      // The stack location is still valid here, as the completion routine kept the request from
      // being finished.
      if (NT_SUCCESS(status)) status = start(stack);
      s.last_start = status;
      return complete(irp, status);
    }
    case IRP_MN_QUERY_STOP_DEVICE:
      s.events.push_back("query-stop");
      // A refused query ends here and the lower drivers never see it.
      if (s.refuse_queries) return complete(irp, STATUS_UNSUCCESSFUL);
      break;
    case IRP_MN_STOP_DEVICE:
      s.events.push_back("stop");
      release();  // the next start maps and connects again
      break;
    case IRP_MN_CANCEL_STOP_DEVICE: s.events.push_back("cancel-stop"); break;
    case IRP_MN_QUERY_REMOVE_DEVICE:
      s.events.push_back("query-remove");
      if (s.refuse_queries) return complete(irp, STATUS_UNSUCCESSFUL);
      break;
    case IRP_MN_CANCEL_REMOVE_DEVICE: s.events.push_back("cancel-remove"); break;
    case IRP_MN_SURPRISE_REMOVAL: s.events.push_back("surprise-removal"); break;
    case IRP_MN_REMOVE_DEVICE: {
      s.events.push_back("remove");
      release();
      // The lower drivers handle the removal while this device is still attached; only then is it
      // detached and deleted. The status is saved because the request is gone by that time.
      NTSTATUS status = pass_down(irp);
      IoDetachDevice(s.lower);
      IoDeleteDevice(device);
      s.device = nullptr;
      return status;
    }
    default: break;
  }
  return pass_down(irp);
}

NTSTATUS dispatch_power(PDEVICE_OBJECT, PIRP irp) {
  state().events.push_back("power");
  // Tells the power manager that the next power request may come, before this one is passed on.
  PoStartNextPowerIrp(irp);
  IoSkipCurrentIrpStackLocation(irp);
  return PoCallDriver(state().lower, irp);
}

NTSTATUS dispatch_create_close(PDEVICE_OBJECT, PIRP irp) {
  // Read before completing, after which the stack location may not be used.
  UCHAR major = IoGetCurrentIrpStackLocation(irp)->MajorFunction;
  state().events.push_back(major == IRP_MJ_CREATE ? "create" : major == IRP_MJ_CLEANUP ? "cleanup" : "close");
  return complete(irp, STATUS_SUCCESS);
}

// Echoes the caller's input pointer into its output buffer.
NTSTATUS dispatch_control(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  if (stack->Parameters.DeviceIoControl.IoControlCode != kEchoPointer) return complete(irp, STATUS_INVALID_PARAMETER);
  // With METHOD_NEITHER the caller's pointers arrive as they are. The pointer value itself is
  // copied out, not what it points to, and a failed copy is reported as an access violation.
  PVOID in = stack->Parameters.DeviceIoControl.Type3InputBuffer;
  if (!zwin::kernel::copy_to_caller(irp->UserBuffer, &in, sizeof in)) return complete(irp, STATUS_ACCESS_VIOLATION);
  return complete(irp, STATUS_SUCCESS, sizeof in);
}

NTSTATUS add_device(PDRIVER_OBJECT driver, PDEVICE_OBJECT physical) {
  State& s = state();
  s.events.push_back("add");
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, u"\\Device\\Toy1");
  NTSTATUS status = IoCreateDevice(driver, 16, &name, 0x8011, 0, FALSE, &s.device);
  if (!NT_SUCCESS(status)) return status;
  // Returns the device that was on top of the stack, the target of every request passed down.
  s.lower = IoAttachDeviceToDeviceStack(s.device, physical);
  if (s.lower == nullptr) {
    IoDeleteDevice(s.device);
    return STATUS_UNSUCCESSFUL;
  }
  // A device created in AddDevice has to clear this flag itself, or it can't be opened.
  s.device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

void unload(PDRIVER_OBJECT) { state().events.push_back("unload"); }

}  // namespace

// Only fills in the entry points. No device exists until add_device is called, and no hardware is
// touched before the start request.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  driver->MajorFunction[IRP_MJ_CREATE] = dispatch_create_close;
  driver->MajorFunction[IRP_MJ_CLOSE] = dispatch_create_close;
  driver->MajorFunction[IRP_MJ_CLEANUP] = dispatch_create_close;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = dispatch_control;
  driver->MajorFunction[IRP_MJ_PNP] = dispatch_pnp;
  driver->MajorFunction[IRP_MJ_POWER] = dispatch_power;
  driver->DriverUnload = unload;
  driver->DriverExtension->AddDevice = add_device;
  return STATUS_SUCCESS;
}

}  // namespace toy
