/*
 * Supplies the shared vocabulary of the kernel headers: export macros, integer and pointer
 * aliases, status codes, interrupt levels, list links and counted texts. It holds no functions,
 * only declarations that fix sizes and values. A change to a width here therefore shifts the
 * layout of the records that the other headers build from these types.
 */
#pragma once
// Basic types and statuses of the kernel-mode driver model, with the sizes
// the driver model gives them on 64-bit Windows.

#include "win/export.h"
#include "win/time.h"
#include "win/types.h"

// C linkage keeps the exported names unmangled, so functions declared with these macros cannot be
// overloaded.
#define NTKERNELAPI extern "C" ZWINAPI_EXPORT
#define NTHALAPI extern "C" ZWINAPI_EXPORT
#define NTSYSAPI extern "C" ZWINAPI_EXPORT

typedef LONG NTSTATUS;
typedef NTSTATUS* PNTSTATUS;
// A 16-bit unit whatever the platform's wchar_t is; literals need the u"" prefix, not L"".
typedef char16_t WCHAR;
typedef WCHAR* PWCH;
typedef WCHAR* PWSTR;
typedef const WCHAR* PCWSTR;
typedef char CCHAR;
typedef SHORT CSHORT;
typedef UCHAR KIRQL;
typedef KIRQL* PKIRQL;
typedef CCHAR KPROCESSOR_MODE;
typedef ULONG_PTR KAFFINITY;
typedef ULONG_PTR KSPIN_LOCK;
typedef KSPIN_LOCK* PKSPIN_LOCK;
typedef USHORT* PUSHORT;
typedef UCHAR* PUCHAR;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef void* PVOID;
typedef CHAR* PCHAR;
typedef LARGE_INTEGER PHYSICAL_ADDRESS;
typedef LARGE_INTEGER* PLARGE_INTEGER;
typedef PHYSICAL_ADDRESS* PPHYSICAL_ADDRESS;

// Tests only the sign, so STATUS_PENDING (0x103) and STATUS_TIMEOUT (0x102) pass, while the
// warning STATUS_BUFFER_OVERFLOW (0x80000005) is negative and fails.
#define NT_SUCCESS(status) (static_cast<NTSTATUS>(status) >= 0)

// Statuses (values as the driver model defines them).
#define STATUS_SUCCESS static_cast<NTSTATUS>(0x00000000L)
// Same value as STATUS_SUCCESS, so one switch cannot have a case for both.
#define STATUS_WAIT_0 static_cast<NTSTATUS>(0x00000000L)
#define STATUS_TIMEOUT static_cast<NTSTATUS>(0x00000102L)
#define STATUS_PENDING static_cast<NTSTATUS>(0x00000103L)
#define STATUS_BREAKPOINT static_cast<NTSTATUS>(0x80000003L)
// The cast matters from 0x80000000 up: where long has 64 bits, the bare literal is a positive
// number and would never equal the negative NTSTATUS holding the same bits.
#define STATUS_UNSUCCESSFUL static_cast<NTSTATUS>(0xC0000001L)
#define STATUS_NOT_IMPLEMENTED static_cast<NTSTATUS>(0xC0000002L)
#define STATUS_INVALID_HANDLE static_cast<NTSTATUS>(0xC0000008L)
#define STATUS_INVALID_PARAMETER static_cast<NTSTATUS>(0xC000000DL)
#define STATUS_NO_SUCH_DEVICE static_cast<NTSTATUS>(0xC000000EL)
#define STATUS_INVALID_DEVICE_REQUEST static_cast<NTSTATUS>(0xC0000010L)
#define STATUS_ACCESS_VIOLATION static_cast<NTSTATUS>(0xC0000005L)
#define STATUS_ACCESS_DENIED static_cast<NTSTATUS>(0xC0000022L)
#define STATUS_BUFFER_TOO_SMALL static_cast<NTSTATUS>(0xC0000023L)
#define STATUS_OBJECT_NAME_INVALID static_cast<NTSTATUS>(0xC0000033L)
#define STATUS_OBJECT_NAME_NOT_FOUND static_cast<NTSTATUS>(0xC0000034L)
#define STATUS_OBJECT_NAME_COLLISION static_cast<NTSTATUS>(0xC0000035L)
#define STATUS_DELETE_PENDING static_cast<NTSTATUS>(0xC0000056L)
#define STATUS_INSUFFICIENT_RESOURCES static_cast<NTSTATUS>(0xC000009AL)
#define STATUS_DEVICE_NOT_CONNECTED static_cast<NTSTATUS>(0xC000009DL)
#define STATUS_NOT_SUPPORTED static_cast<NTSTATUS>(0xC00000BBL)
#define STATUS_DEVICE_DOES_NOT_EXIST static_cast<NTSTATUS>(0xC00000C0L)
#define STATUS_MORE_PROCESSING_REQUIRED static_cast<NTSTATUS>(0xC0000016L)
#define STATUS_CANCELLED static_cast<NTSTATUS>(0xC0000120L)
#define STATUS_DEVICE_REMOVED static_cast<NTSTATUS>(0xC00002B6L)
#define STATUS_BUFFER_OVERFLOW static_cast<NTSTATUS>(0x80000005L)

// Interrupt request levels.
#define PASSIVE_LEVEL 0
#define APC_LEVEL 1
// Levels compare as numbers; a device interrupt lies between this and HIGH_LEVEL, such as the
// default irql of 11 in pci.h.
#define DISPATCH_LEVEL 2
#define HIGH_LEVEL 31

// Processor modes.
#define KernelMode 0
#define UserMode 1

// Sits inside the record it chains, as DpcListEntry does in KDPC, so the record's address is the
// link's address less the field's offset.
typedef struct _LIST_ENTRY {
  struct _LIST_ENTRY* Flink;
  struct _LIST_ENTRY* Blink;
} LIST_ENTRY, *PLIST_ENTRY;

typedef struct _SINGLE_LIST_ENTRY {
  struct _SINGLE_LIST_ENTRY* Next;
} SINGLE_LIST_ENTRY, *PSINGLE_LIST_ENTRY;

// Counted 16-bit text; Length and MaximumLength count bytes.
typedef struct _UNICODE_STRING {
  // Excludes any terminating zero: u"AB" has Length 4. Divide by sizeof(WCHAR) to get the number
  // of units.
  USHORT Length;
  USHORT MaximumLength;
  PWSTR Buffer;
} UNICODE_STRING, *PUNICODE_STRING;
typedef const UNICODE_STRING* PCUNICODE_STRING;

// Counted 8-bit text.
typedef struct _STRING {
  USHORT Length;
  USHORT MaximumLength;
  PCHAR Buffer;
} ANSI_STRING, *PANSI_STRING, STRING, *PSTRING;

typedef struct _IO_STATUS_BLOCK {
  NTSTATUS Status;
  ULONG_PTR Information;
} IO_STATUS_BLOCK, *PIO_STATUS_BLOCK;
