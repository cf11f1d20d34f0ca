#pragma once
// Global memory blocks: the movable, lockable memory that crosses library
// boundaries. A block's handle is a token of the handle table (kind
// ZWIN_KIND_GLOBAL); a freed or made-up handle never resolves, and every
// call on it fails with ERROR_INVALID_HANDLE without touching memory.
//
// Kept: fixed and movable blocks; nested locks with the count in the low byte
// of GlobalFlags (fixed blocks always count 0); discarding (GlobalReAlloc to
// 0 bytes with GMEM_MOVEABLE) and reallocating a discarded block; in-place
// reallocation for fixed and locked movable blocks unless GMEM_MOVEABLE is
// given; GMEM_MODIFY; GlobalHandle from the pointer that GlobalLock gave.
// Left out: the system discarding blocks on its own under memory pressure
// (only GlobalReAlloc discards), GMEM_NOTIFY and DDE sharing (GMEM_DDESHARE is
// only remembered). A handle is not its fixed block's address, so callers get
// a fixed block's pointer from GlobalLock as they must for a movable one.
// Blocks are limited to 0x7FFFFFFF bytes, the most a 32-bit process could
// hold.
//
// All functions are thread-safe.

#include "win/types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_VALID_FLAGS 0x7F72
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

extern "C" {

// Allocates a block of `bytes`. GMEM_ZEROINIT zero-fills it. A movable block
// of 0 bytes is made discarded. Returns 0 with ERROR_NOT_ENOUGH_MEMORY when
// memory is short or the size is too big, ERROR_INVALID_PARAMETER for flags
// outside GMEM_VALID_FLAGS.
WINBASEAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// Changes a block's size or, with GMEM_MODIFY, its flags (GMEM_MOVEABLE turns
// a fixed block movable, GMEM_DISCARDABLE marks a movable block).
// Size 0 with GMEM_MOVEABLE discards an unlocked movable block; a discarded
// block is made anew by any size above 0. A fixed or locked movable block is
// resized in place (growing beyond its first size fails) unless GMEM_MOVEABLE
// allows a move. New bytes are zeroed with GMEM_ZEROINIT. Returns the same
// handle, or 0 with the last error set; the block is then unchanged.
WINBASEAPI HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);

// Frees a block, locked or not. Returns 0, or the handle itself when it was
// not a live block (ERROR_INVALID_HANDLE). A null handle gives 0.
WINBASEAPI HGLOBAL GlobalFree(HGLOBAL block);

// The block's address; a movable block's lock count rises by one. Null for a
// bad handle (ERROR_INVALID_HANDLE) or a discarded block (ERROR_DISCARDED).
WINBASEAPI LPVOID GlobalLock(HGLOBAL block);

// Lowers a movable block's lock count. Nonzero while it stays locked; 0 with
// the last error cleared when it is now unlocked (fixed blocks always), 0
// with ERROR_NOT_LOCKED when it was not locked, ERROR_INVALID_HANDLE for a
// bad handle.
WINBASEAPI BOOL GlobalUnlock(HGLOBAL block);

// The block's size in bytes; 0 for a discarded block or a bad handle.
WINBASEAPI SIZE_T GlobalSize(HGLOBAL block);

// The lock count (low byte, at most 255) with GMEM_DISCARDABLE,
// GMEM_DISCARDED and GMEM_DDESHARE; GMEM_INVALID_HANDLE for a bad handle.
WINBASEAPI UINT GlobalFlags(HGLOBAL block);

// The handle of the block whose address GlobalLock gave; 0 with
// ERROR_INVALID_HANDLE for any other pointer.
WINBASEAPI HGLOBAL GlobalHandle(LPCVOID pointer);

// The address of a block and, in *bytes when not null, its size, without
// changing its lock count and without taking a lock: for a block that its
// owner keeps locked (or fixed) while it is used. Null (size 0) for a bad
// handle (ERROR_INVALID_HANDLE) or a discarded block (ERROR_DISCARDED).
WINBASEAPI LPVOID zwin_global_address(HGLOBAL block, SIZE_T* bytes);

}  // extern "C"
