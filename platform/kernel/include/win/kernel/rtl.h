#pragma once
// Run-time library of the kernel: counted texts, the service key's values,
// debugger calls.
//
// Kept: UNICODE_STRING lengths count bytes and texts need no terminating
// zero; appends fail with STATUS_BUFFER_TOO_SMALL and leave the text as it
// was; conversions between 16-bit and 8-bit text go through Windows-1252
// (a character outside it becomes '?'); RtlQueryRegistryValues reads the
// values of a driver's service key with RTL_QUERY_REGISTRY_DIRECT.
// Left out: query routines, other registry roots, subkeys, multi-strings.
// DbgBreakPoint does not stop: no debugger is attached, so the break is
// counted and written to the debug output.

#include "win/kernel/ntdef.h"

NTSYSAPI void RtlInitUnicodeString(PUNICODE_STRING text, PCWSTR source);
NTSYSAPI void RtlInitAnsiString(PANSI_STRING text, const char* source);
NTSYSAPI NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source);
NTSYSAPI NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source);
NTSYSAPI void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source);
NTSYSAPI NTSTATUS RtlIntegerToUnicodeString(ULONG value, ULONG base, PUNICODE_STRING text);
NTSYSAPI NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate);
NTSYSAPI NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING destination, const ANSI_STRING* source,
                                               BOOLEAN allocate);
NTSYSAPI void RtlFreeUnicodeString(PUNICODE_STRING text);
NTSYSAPI void RtlFreeAnsiString(PANSI_STRING text);
NTSYSAPI LONG RtlCompareUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN case_insensitive);

// Service key values.
typedef NTSTATUS (*PRTL_QUERY_REGISTRY_ROUTINE)(PWSTR name, ULONG type, PVOID data, ULONG length, PVOID context,
                                                PVOID entry_context);
typedef struct _RTL_QUERY_REGISTRY_TABLE {
  PRTL_QUERY_REGISTRY_ROUTINE QueryRoutine;
  ULONG Flags;
  PWSTR Name;
  PVOID EntryContext;
  ULONG DefaultType;
  PVOID DefaultData;
  ULONG DefaultLength;
} RTL_QUERY_REGISTRY_TABLE, *PRTL_QUERY_REGISTRY_TABLE;

#define RTL_REGISTRY_ABSOLUTE 0
#define RTL_REGISTRY_SERVICES 1
#define RTL_QUERY_REGISTRY_REQUIRED 0x00000004u
#define RTL_QUERY_REGISTRY_DIRECT 0x00000020u
#define REG_NONE 0
#define REG_SZ 1
#define REG_DWORD 4

// Reads, for each entry of `table` up to the one without a name, the value
// of that name under `path` (the registry path handed to DriverEntry, or a
// service name with RTL_REGISTRY_SERVICES). A DWORD goes into the ULONG at
// EntryContext, a text into the UNICODE_STRING there (its buffer allocated
// from pool when it has none). A missing value takes the entry's default;
// without one (REG_NONE) it is passed over, or fails the query with
// STATUS_OBJECT_NAME_NOT_FOUND when the entry is required. Entries without
// RTL_QUERY_REGISTRY_DIRECT give STATUS_INVALID_PARAMETER.
NTSYSAPI NTSTATUS RtlQueryRegistryValues(ULONG relative_to, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table,
                                         PVOID context, PVOID environment);

NTSYSAPI void DbgBreakPoint(void);
NTSYSAPI ULONG DbgPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
