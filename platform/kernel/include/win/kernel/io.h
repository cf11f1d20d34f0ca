#pragma once
// The I/O manager of the driver model: driver and device objects, names and
// symbolic links, device stacks, request packets (IRPs) with their stack
// locations and completion routines, Plug and Play and power requests,
// resource lists, interrupts and the error log.
//
// Kept: a request goes down a stack by IofCallDriver, one stack location a
// driver; IofCompleteRequest runs the completion routines bottom up, stops
// at STATUS_MORE_PROCESSING_REQUIRED and carries the pending mark up;
// device names and links are compared without regard to case; a deleted
// device stays until its last open handle is closed; the device control
// request of METHOD_NEITHER hands the caller's pointers over unchanged.
// Left out: buffered and direct I/O buffers, IRP cancellation, file
// systems, security descriptors, the power manager's policies (power requests
// pass down and complete), device interfaces and registry keys of devices.

#include "win/kernel/ke.h"

#include <cstddef>
#include <new>

typedef ULONG DEVICE_TYPE;
typedef ULONG ACCESS_MASK;

#define FILE_DEVICE_UNKNOWN 0x00000022u
#define METHOD_BUFFERED 0
#define METHOD_IN_DIRECT 1
#define METHOD_OUT_DIRECT 2
#define METHOD_NEITHER 3
#define FILE_ANY_ACCESS 0
#define CTL_CODE(type, function, method, access) (((type) << 16) | ((access) << 14) | ((function) << 2) | (method))

// Device object flags.
#define DO_EXCLUSIVE 0x00000008u
#define DO_BUFFERED_IO 0x00000004u
#define DO_DIRECT_IO 0x00000010u
#define DO_DEVICE_INITIALIZING 0x00000080u
#define DO_POWER_PAGABLE 0x00002000u

// Major functions.
#define IRP_MJ_CREATE 0x00
#define IRP_MJ_CLOSE 0x02
#define IRP_MJ_READ 0x03
#define IRP_MJ_WRITE 0x04
#define IRP_MJ_DEVICE_CONTROL 0x0e
#define IRP_MJ_INTERNAL_DEVICE_CONTROL 0x0f
#define IRP_MJ_SHUTDOWN 0x10
#define IRP_MJ_CLEANUP 0x12
#define IRP_MJ_POWER 0x16
#define IRP_MJ_SYSTEM_CONTROL 0x17
#define IRP_MJ_PNP 0x1b
#define IRP_MJ_MAXIMUM_FUNCTION 0x1b

// Plug and Play minor functions.
#define IRP_MN_START_DEVICE 0x00
#define IRP_MN_QUERY_REMOVE_DEVICE 0x01
#define IRP_MN_REMOVE_DEVICE 0x02
#define IRP_MN_CANCEL_REMOVE_DEVICE 0x03
#define IRP_MN_STOP_DEVICE 0x04
#define IRP_MN_QUERY_STOP_DEVICE 0x05
#define IRP_MN_CANCEL_STOP_DEVICE 0x06
#define IRP_MN_SURPRISE_REMOVAL 0x17

// Power minor functions.
#define IRP_MN_WAIT_WAKE 0x00
#define IRP_MN_POWER_SEQUENCE 0x01
#define IRP_MN_SET_POWER 0x02
#define IRP_MN_QUERY_POWER 0x03

// Stack location control bits.
#define SL_PENDING_RETURNED 0x01
#define SL_INVOKE_ON_CANCEL 0x20
#define SL_INVOKE_ON_SUCCESS 0x40
#define SL_INVOKE_ON_ERROR 0x80

#define IO_NO_INCREMENT 0

// Resource lists.
#define CmResourceTypeNull 0
#define CmResourceTypePort 1
#define CmResourceTypeInterrupt 2
#define CmResourceTypeMemory 3
#define CmResourceTypeDma 4
#define CmResourceTypeDeviceSpecific 5
#define CM_RESOURCE_INTERRUPT_LEVEL_SENSITIVE 0
#define CM_RESOURCE_INTERRUPT_LATCHED 1
#define CM_RESOURCE_MEMORY_READ_WRITE 0
#define CM_RESOURCE_PORT_IO 1

typedef enum _INTERFACE_TYPE { Internal = 0, Isa = 1, PCIBus = 5 } INTERFACE_TYPE;

typedef struct _CM_PARTIAL_RESOURCE_DESCRIPTOR {
  UCHAR Type;
  UCHAR ShareDisposition;
  USHORT Flags;
  union {
    struct {
      PHYSICAL_ADDRESS Start;
      ULONG Length;
    } Generic, Port, Memory;
    struct {
      ULONG Level;
      ULONG Vector;
      KAFFINITY Affinity;
    } Interrupt;
    struct {
      ULONG Data[3];
    } DeviceSpecificData;
  } u;
} CM_PARTIAL_RESOURCE_DESCRIPTOR, *PCM_PARTIAL_RESOURCE_DESCRIPTOR;

typedef struct _CM_PARTIAL_RESOURCE_LIST {
  USHORT Version;
  USHORT Revision;
  ULONG Count;
  CM_PARTIAL_RESOURCE_DESCRIPTOR PartialDescriptors[1];
} CM_PARTIAL_RESOURCE_LIST, *PCM_PARTIAL_RESOURCE_LIST;

namespace zwin::kernel {

// The Count descriptors of a list. The array is declared with one entry and
// the list lies inside other records, so indexing it past entry 0 is not
// defined and an optimising compiler may assume it never happens (a loop
// over the descriptors then stops after the first). Builders and readers of
// lists reach the entries through the list's storage instead.
inline CM_PARTIAL_RESOURCE_DESCRIPTOR* partial_descriptors(CM_PARTIAL_RESOURCE_LIST& list) {
  auto* bytes = reinterpret_cast<unsigned char*>(&list) + offsetof(CM_PARTIAL_RESOURCE_LIST, PartialDescriptors);
  return std::launder(reinterpret_cast<CM_PARTIAL_RESOURCE_DESCRIPTOR*>(bytes));
}
inline const CM_PARTIAL_RESOURCE_DESCRIPTOR* partial_descriptors(const CM_PARTIAL_RESOURCE_LIST& list) {
  return partial_descriptors(const_cast<CM_PARTIAL_RESOURCE_LIST&>(list));
}

}  // namespace zwin::kernel

typedef struct _CM_FULL_RESOURCE_DESCRIPTOR {
  INTERFACE_TYPE InterfaceType;
  ULONG BusNumber;
  CM_PARTIAL_RESOURCE_LIST PartialResourceList;
} CM_FULL_RESOURCE_DESCRIPTOR, *PCM_FULL_RESOURCE_DESCRIPTOR;

typedef struct _CM_RESOURCE_LIST {
  ULONG Count;
  CM_FULL_RESOURCE_DESCRIPTOR List[1];
} CM_RESOURCE_LIST, *PCM_RESOURCE_LIST;

struct _IRP;
struct _DEVICE_OBJECT;
struct _DRIVER_OBJECT;
struct _MDL;

typedef NTSTATUS (*PDRIVER_DISPATCH)(struct _DEVICE_OBJECT* device, struct _IRP* irp);
typedef NTSTATUS (*PDRIVER_ADD_DEVICE)(struct _DRIVER_OBJECT* driver, struct _DEVICE_OBJECT* physical_device);
typedef void (*PDRIVER_UNLOAD)(struct _DRIVER_OBJECT* driver);
typedef NTSTATUS (*PDRIVER_INITIALIZE)(struct _DRIVER_OBJECT* driver, PUNICODE_STRING registry_path);
typedef NTSTATUS (*PIO_COMPLETION_ROUTINE)(struct _DEVICE_OBJECT* device, struct _IRP* irp, PVOID context);

typedef struct _DEVICE_OBJECT {
  CSHORT Type;
  USHORT Size;
  LONG ReferenceCount;
  struct _DRIVER_OBJECT* DriverObject;
  struct _DEVICE_OBJECT* NextDevice;      // the driver's next device
  struct _DEVICE_OBJECT* AttachedDevice;  // the device above in its stack
  struct _IRP* CurrentIrp;
  ULONG Flags;
  ULONG Characteristics;
  PVOID DeviceExtension;
  DEVICE_TYPE DeviceType;
  CCHAR StackSize;
  PVOID HostObject;  // the host's record of the device
} DEVICE_OBJECT, *PDEVICE_OBJECT;

typedef struct _DRIVER_EXTENSION {
  struct _DRIVER_OBJECT* DriverObject;
  PDRIVER_ADD_DEVICE AddDevice;
  ULONG Count;
  UNICODE_STRING ServiceKeyName;
} DRIVER_EXTENSION, *PDRIVER_EXTENSION;

typedef struct _DRIVER_OBJECT {
  CSHORT Type;
  CSHORT Size;
  PDEVICE_OBJECT DeviceObject;  // first of the driver's devices
  ULONG Flags;
  PVOID DriverStart;
  ULONG DriverSize;
  PDRIVER_EXTENSION DriverExtension;
  UNICODE_STRING DriverName;
  PDRIVER_INITIALIZE DriverInit;
  PDRIVER_UNLOAD DriverUnload;
  PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
} DRIVER_OBJECT, *PDRIVER_OBJECT;

typedef struct _FILE_OBJECT {
  CSHORT Type;
  CSHORT Size;
  PDEVICE_OBJECT DeviceObject;
  PVOID FsContext;
  PVOID FsContext2;
  UNICODE_STRING FileName;
} FILE_OBJECT, *PFILE_OBJECT;

typedef enum _SYSTEM_POWER_STATE { PowerSystemUnspecified = 0, PowerSystemWorking = 1 } SYSTEM_POWER_STATE;
typedef enum _DEVICE_POWER_STATE { PowerDeviceUnspecified = 0, PowerDeviceD0 = 1, PowerDeviceD3 = 4 } DEVICE_POWER_STATE;
typedef enum _POWER_STATE_TYPE { SystemPowerState = 0, DevicePowerState = 1 } POWER_STATE_TYPE;
typedef union _POWER_STATE {
  SYSTEM_POWER_STATE SystemState;
  DEVICE_POWER_STATE DeviceState;
} POWER_STATE;

typedef struct _IO_STACK_LOCATION {
  UCHAR MajorFunction;
  UCHAR MinorFunction;
  UCHAR Flags;
  UCHAR Control;
  union {
    struct {
      ULONG Options;
      USHORT FileAttributes;
      USHORT ShareAccess;
    } Create;
    struct {
      ULONG Length;
      ULONG Key;
      LARGE_INTEGER ByteOffset;
    } Read, Write;
    struct {
      ULONG OutputBufferLength;
      ULONG InputBufferLength;
      ULONG IoControlCode;
      PVOID Type3InputBuffer;
    } DeviceIoControl;
    struct {
      PCM_RESOURCE_LIST AllocatedResources;
      PCM_RESOURCE_LIST AllocatedResourcesTranslated;
    } StartDevice;
    struct {
      ULONG SystemContext;
      POWER_STATE_TYPE Type;
      POWER_STATE State;
    } Power;
    struct {
      PVOID Argument1;
      PVOID Argument2;
      PVOID Argument3;
      PVOID Argument4;
    } Others;
  } Parameters;
  PDEVICE_OBJECT DeviceObject;
  PFILE_OBJECT FileObject;
  PIO_COMPLETION_ROUTINE CompletionRoutine;
  PVOID Context;
} IO_STACK_LOCATION, *PIO_STACK_LOCATION;

typedef struct _IRP {
  CSHORT Type;
  USHORT Size;
  struct _MDL* MdlAddress;
  ULONG Flags;
  union {
    struct _IRP* MasterIrp;
    PVOID SystemBuffer;
  } AssociatedIrp;
  IO_STATUS_BLOCK IoStatus;
  KPROCESSOR_MODE RequestorMode;
  BOOLEAN PendingReturned;
  CHAR StackCount;
  CHAR CurrentLocation;  // StackCount + 1 before the first IofCallDriver
  BOOLEAN Cancel;
  PVOID UserBuffer;
  PKEVENT UserEvent;
  PIO_STATUS_BLOCK UserIosb;
  struct {
    struct {
      PVOID DriverContext[4];
      PKTHREAD Thread;
      PIO_STACK_LOCATION CurrentStackLocation;
      PFILE_OBJECT OriginalFileObject;
    } Overlay;
  } Tail;
  PVOID HostCompletion;  // the host's record of who waits for the request
} IRP, *PIRP;

// Stack locations.
inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation; }
inline PIO_STACK_LOCATION IoGetNextIrpStackLocation(PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation - 1; }
inline void IoSkipCurrentIrpStackLocation(PIRP irp) {
  irp->CurrentLocation++;
  irp->Tail.Overlay.CurrentStackLocation++;
}
inline void IoCopyCurrentIrpStackLocationToNext(PIRP irp) {
  PIO_STACK_LOCATION current = IoGetCurrentIrpStackLocation(irp);
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  *next = *current;
  next->CompletionRoutine = nullptr;
  next->Context = nullptr;
  next->Control = 0;
}
inline void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN on_success,
                                   BOOLEAN on_error, BOOLEAN on_cancel) {
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->CompletionRoutine = routine;
  next->Context = context;
  next->Control = 0;
  if (on_success) next->Control |= SL_INVOKE_ON_SUCCESS;
  if (on_error) next->Control |= SL_INVOKE_ON_ERROR;
  if (on_cancel) next->Control |= SL_INVOKE_ON_CANCEL;
}
inline void IoMarkIrpPending(PIRP irp) { IoGetCurrentIrpStackLocation(irp)->Control |= SL_PENDING_RETURNED; }

// Requests.
NTKERNELAPI NTSTATUS IofCallDriver(PDEVICE_OBJECT device, PIRP irp);
NTKERNELAPI void IofCompleteRequest(PIRP irp, CCHAR priority_boost);
#define IoCallDriver IofCallDriver
#define IoCompleteRequest IofCompleteRequest
// A request of `stack_size` locations; IoFreeIrp frees one that the caller
// allocated and that has completed.
NTKERNELAPI PIRP IoAllocateIrp(CCHAR stack_size, BOOLEAN charge_quota);
NTKERNELAPI void IoFreeIrp(PIRP irp);
NTKERNELAPI NTSTATUS PoCallDriver(PDEVICE_OBJECT device, PIRP irp);
NTKERNELAPI void PoStartNextPowerIrp(PIRP irp);

// Devices, names and stacks.
NTKERNELAPI NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extension_size, PUNICODE_STRING name,
                                    DEVICE_TYPE type, ULONG characteristics, BOOLEAN exclusive,
                                    PDEVICE_OBJECT* device);
NTKERNELAPI void IoDeleteDevice(PDEVICE_OBJECT device);
// Attaches `source` on top of the stack that holds `target`; returns the
// device it now sits on, or null.
NTKERNELAPI PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target);
NTKERNELAPI void IoDetachDevice(PDEVICE_OBJECT lower);
NTKERNELAPI PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT device);
NTKERNELAPI NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING link, PUNICODE_STRING device_name);
NTKERNELAPI NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING link);
// Opens another driver's device by its name ("\\Device\\X") or by a link
// ("\\DosDevices\\X", "\\??\\X"; a link's service is loaded as a user
// open loads it): the create request goes to the device's stack and the
// file object and the top of the stack come back. The file object holds
// the open until ObDereferenceObject, which sends the cleanup and close
// requests. STATUS_OBJECT_NAME_NOT_FOUND when nothing has the name, else the
// create's status.
NTKERNELAPI NTSTATUS IoGetDeviceObjectPointer(PUNICODE_STRING name, ACCESS_MASK access, PFILE_OBJECT* file,
                                              PDEVICE_OBJECT* device);
// Drops a file object of IoGetDeviceObjectPointer; other objects are not
// counted and are left alone.
NTKERNELAPI void ObDereferenceObject(PVOID object);

// Interrupts: connects `routine` to the interrupt of `vector`; the host's
// bus delivers the line of the device that holds that vector.
NTKERNELAPI NTSTATUS IoConnectInterrupt(PKINTERRUPT* interrupt, PKSERVICE_ROUTINE routine, PVOID context,
                                        PKSPIN_LOCK spin_lock, ULONG vector, KIRQL irql, KIRQL synchronize_irql,
                                        KINTERRUPT_MODE mode, BOOLEAN share_vector, KAFFINITY affinity,
                                        BOOLEAN floating_save);
NTKERNELAPI void IoDisconnectInterrupt(PKINTERRUPT interrupt);

// The error log.
typedef struct _IO_ERROR_LOG_PACKET {
  UCHAR MajorFunctionCode;
  UCHAR RetryCount;
  USHORT DumpDataSize;
  USHORT NumberOfStrings;
  USHORT StringOffset;  // from the start of the packet
  USHORT EventCategory;
  NTSTATUS ErrorCode;
  ULONG UniqueErrorValue;
  NTSTATUS FinalStatus;
  ULONG SequenceNumber;
  ULONG IoControlCode;
  LARGE_INTEGER DeviceOffset;
  ULONG DumpData[1];
} IO_ERROR_LOG_PACKET, *PIO_ERROR_LOG_PACKET;
#define ERROR_LOG_MAXIMUM_SIZE 240
// A zeroed entry of `entry_size` bytes (the packet with its dump data and
// texts) against a device or driver object; null when the size is out of
// bounds or no memory is left.
NTKERNELAPI PVOID IoAllocateErrorLogEntry(PVOID io_object, UCHAR entry_size);
NTKERNELAPI void IoWriteErrorLogEntry(PVOID entry);
NTKERNELAPI void IoFreeErrorLogEntry(PVOID entry);
