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
