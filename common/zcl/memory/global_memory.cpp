// Global memory wrappers and the shrinking locked allocation.

#include <windows.h>

#include "zcl/memory.h"

namespace {
// Forwards to the Windows global memory functions and adds a paired allocate-and-lock and
// unlock-and-free. The locked allocation can settle for fewer elements than asked, halving the
// count until a block is found or the count falls below a floor.
constexpr UINT kMoveable = 0x0002;  // GMEM_MOVEABLE
constexpr ZERR kNoGlobalMemory = -31485;  // "No global memory"
constexpr ZERR kGlobalLockFailure = -31486;  // "Global lock failure"
}  // namespace

HGLOBAL WINAPI ZCLGlobalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HGLOBAL WINAPI ZCLGlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) { return GlobalReAlloc(handle, bytes, flags); }
HGLOBAL WINAPI ZCLGlobalFree(HGLOBAL handle) { return GlobalFree(handle); }
LPVOID WINAPI ZCLGlobalLock(HGLOBAL handle) { return GlobalLock(handle); }
BOOL WINAPI ZCLGlobalUnlock(HGLOBAL handle) { return GlobalUnlock(handle); }
UINT WINAPI ZCLGlobalFlags(HGLOBAL handle) { return GlobalFlags(handle); }
SIZE_T WINAPI ZCLGlobalSize(HGLOBAL handle) { return GlobalSize(handle); }

ZERR WINAPI ZCLGlobalAllocLocked(UINT flags, DWORD elementSize, DWORD count, DWORD* granted, BOOL exact,
                                 BOOL keepFlags, HGLOBAL* handle, LPVOID* pointer) {
  if (handle != nullptr) *handle = 0;
  if (pointer != nullptr) *pointer = nullptr;
  // The floor is about 31 bytes' worth of elements, at least one: 4-byte elements give 31 / 4 = 7,
  // and 40-byte elements give 0, raised to 1.
  const DWORD floor = elementSize < 2 ? 16 : (31 / elementSize > 0 ? 31 / elementSize : 1);
  auto bytes = [&](DWORD n) { return static_cast<SIZE_T>(elementSize) * n; };

  HGLOBAL block = 0;
  DWORD n = count;
  for (;;) {
    block = GlobalAlloc(flags, bytes(n));
    if (block != 0) break;
    if (exact) {
      // The exclusive or flips the moveable bit, so a moveable request is retried as fixed and a
      // fixed one as moveable.
      if (!keepFlags) block = GlobalAlloc(flags ^ kMoveable, bytes(n));
      if (block == 0) return kNoGlobalMemory;
      break;
    }
    if (!keepFlags) {
      block = GlobalAlloc(flags ^ kMoveable, bytes(n));
      if (block != 0) break;
    }
    n /= 2;
    // With 4-byte elements a count of 100 is tried as 100, 50, 25 and 12; the next, 6, is below 7.
    // The full count is tried even when it starts below the floor.
    if (n < floor) return kNoGlobalMemory;
  }
  LPVOID locked = GlobalLock(block);
  if (locked == nullptr) {
    GlobalFree(block);
    return kGlobalLockFailure;
  }
  if (granted != nullptr) *granted = n;
  if (handle != nullptr) *handle = block;
  if (pointer != nullptr) *pointer = locked;
  return ZERR_OK;
}

ZERR WINAPI ZCLGlobalFreeLocked(HGLOBAL* handle, BOOL* locked) {
  if (handle == nullptr || locked == nullptr) return ZERR_NULL_POINTER;
  // An empty handle counts as success, and the handle is zeroed below, so a repeated call does
  // nothing.
  if (*handle == 0) return ZERR_OK;
  if (*locked) {
    *locked = FALSE;
    GlobalUnlock(*handle);
  }
  GlobalFree(*handle);
  *handle = 0;
  return ZERR_OK;
}
