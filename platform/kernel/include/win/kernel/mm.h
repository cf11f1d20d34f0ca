#pragma once
// Memory: pool, memory descriptor lists over a caller's buffer with the
// physical addresses a device's DMA uses, and mappings of device memory.
//
// Kept: pool blocks carry their tag; MmProbeAndLockPages refuses memory that
// is not the caller's (raising STATUS_ACCESS_VIOLATION) and gives each locked
// page a physical page number, which MmGetPhysicalAddress reports and the
// devices on the bus reach by DMA until the pages are unlocked; MmMapIoSpace
// reserves an address range for a device's memory that faults when touched
// directly and that the HAL's register functions reach (win/kernel/hal.h).
// Left out: paged pool paging, lookaside lists, system-space mappings of
// MDLs other than the caller's own address, and caching types.

#include "win/kernel/ntdef.h"

typedef enum _POOL_TYPE { NonPagedPool = 0, PagedPool = 1, NonPagedPoolNx = 512 } POOL_TYPE;
typedef enum _MEMORY_CACHING_TYPE { MmNonCached = 0, MmCached = 1, MmWriteCombined = 2 } MEMORY_CACHING_TYPE;
typedef enum _LOCK_OPERATION { IoReadAccess = 0, IoWriteAccess = 1, IoModifyAccess = 2 } LOCK_OPERATION;
typedef ULONG PFN_NUMBER;
typedef PFN_NUMBER* PPFN_NUMBER;

#define PAGE_SIZE 0x1000u
#define PAGE_SHIFT 12

#define MDL_PAGES_LOCKED 0x0002

typedef struct _MDL {
  struct _MDL* Next;
  CSHORT Size;
  CSHORT MdlFlags;
  PVOID MappedSystemVa;
  PVOID StartVa;   // page-aligned start
  ULONG ByteCount;
  ULONG ByteOffset;
  PVOID HostLock;  // the host's record of the locked pages
} MDL, *PMDL;

// Pool.
NTKERNELAPI PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag);
NTKERNELAPI PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes);
NTKERNELAPI void ExFreePool(PVOID block);
NTKERNELAPI void ExFreePoolWithTag(PVOID block, ULONG tag);

// Raises `status` as an exception: a C++ exception of type
// zwin::kernel::RaisedStatus, which the driver catches around the calls that
// raise (MmProbeAndLockPages).
NTKERNELAPI __attribute__((noreturn)) void ExRaiseStatus(NTSTATUS status);

// Memory descriptor lists.
NTKERNELAPI PMDL IoAllocateMdl(PVOID address, ULONG length, BOOLEAN secondary, BOOLEAN charge_quota, struct _IRP* irp);
NTKERNELAPI void IoFreeMdl(PMDL mdl);
NTKERNELAPI void MmProbeAndLockPages(PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION operation);
NTKERNELAPI void MmUnlockPages(PMDL mdl);
// The physical address of a byte of a locked page; 0 for memory that is not
// locked.
NTKERNELAPI PHYSICAL_ADDRESS MmGetPhysicalAddress(PVOID address);
inline PVOID MmGetMdlVirtualAddress(PMDL mdl) { return static_cast<PUCHAR>(mdl->StartVa) + mdl->ByteOffset; }
inline ULONG MmGetMdlByteCount(PMDL mdl) { return mdl->ByteCount; }

// Device memory.
NTKERNELAPI PVOID MmMapIoSpace(PHYSICAL_ADDRESS physical, SIZE_T bytes, MEMORY_CACHING_TYPE cache);
NTKERNELAPI void MmUnmapIoSpace(PVOID address, SIZE_T bytes);

#ifdef __cplusplus
namespace zwin::kernel {
struct RaisedStatus {
  NTSTATUS status;
};
}  // namespace zwin::kernel
#endif
