#pragma once
// Heap blocks shared across the libraries of a process: a block allocated by
// ZCLAlloc in one library may be freed by ZCLFree in another.

#include "win/types.h"
#include "zcl/export.h"
#include "zerr.h"

// ZCLAlloc flag: zero-fill the block.
#define ZCL_ALLOC_ZEROINIT 0x0001u

// Allocates size bytes. Status (when status is not null): -26 for size 0
// (no block), -9 when memory is exhausted, else 0.
ZCLAPI void* WINAPI ZCLAlloc(DWORD size, DWORD flags, ZERR* status);

// Frees a block of ZCLAlloc: -32502 for a null pointer, else 0.
ZCLAPI ZERR WINAPI ZCLFree(void* block);

// Thin wrappers over the platform's global memory; they return what the
// Windows functions of the same names return. Note the argument order of
// ZCLGlobalAlloc: flags first.
ZCLAPI HGLOBAL WINAPI ZCLGlobalAlloc(UINT flags, SIZE_T bytes);
ZCLAPI HGLOBAL WINAPI ZCLGlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags);
ZCLAPI HGLOBAL WINAPI ZCLGlobalFree(HGLOBAL handle);
ZCLAPI LPVOID WINAPI ZCLGlobalLock(HGLOBAL handle);
ZCLAPI BOOL WINAPI ZCLGlobalUnlock(HGLOBAL handle);
ZCLAPI UINT WINAPI ZCLGlobalFlags(HGLOBAL handle);
ZCLAPI SIZE_T WINAPI ZCLGlobalSize(HGLOBAL handle);

// Allocates and locks elementSize * count bytes. Unless `exact` is set the
// count may shrink, halving, down to a floor (16 for elements below 2 bytes,
// else 31 / elementSize, at least 1) when memory is short; unless `keepFlags`
// is set the moveable bit of `flags` may be toggled for a retry. On success
// writes the granted count, the handle and the locked pointer (handle and
// pointer are cleared first). -31485 when nothing could be allocated, -31486
// when the lock failed (the block is freed again).
ZCLAPI ZERR WINAPI ZCLGlobalAllocLocked(UINT flags, DWORD elementSize, DWORD count, DWORD* granted, BOOL exact,
                                        BOOL keepFlags, HGLOBAL* handle, LPVOID* pointer);

// Unlocks (when *locked is set, clearing it) and frees *handle, clearing it.
// -31477 when either pointer is null; a null handle is no error.
ZCLAPI ZERR WINAPI ZCLGlobalFreeLocked(HGLOBAL* handle, BOOL* locked);
