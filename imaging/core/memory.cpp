// The library's allocator: locked global-memory blocks, found again from
// their address when they are freed.

#include <windows.h>

#include "ipl/context.h"

namespace {

// Backs both pairs of exports: a block is allocated and locked once, callers hold only its
// address, and release recovers the handle from that address to unlock and free it.
LPVOID allocate(DWORD bytes, UINT flags, ZERR* status) {
  auto report = [status](ZERR s) {
    if (status != nullptr) *status = s;
  };
  if (bytes == 0 || (flags & ~UINT{GMEM_VALID_FLAGS}) != 0) {
    report(ZERR_BAD_PARAM);
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(flags, bytes);
  LPVOID address = block != 0 ? GlobalLock(block) : nullptr;
  if (address == nullptr) {
    // Without this the handle would be lost, since the caller gets only null.
    if (block != 0) GlobalFree(block);
    report(ZERR_NO_MEMORY);
    return nullptr;
  }
  report(ZERR_OK);
  return address;
}

ZERR release(LPVOID address) {
  if (address == nullptr) return ZERR_OK;
  HGLOBAL block = GlobalHandle(address);
  if (block == 0) return ZERR_BAD_HANDLE;
  GlobalUnlock(block);
  GlobalFree(block);
  return ZERR_OK;
}

}  // namespace

// GHND makes the block movable and zero-filled; the second parameter is ignored.
ZEXPORT LPVOID WINAPI IPLAlloc(DWORD bytes, DWORD, ZERR* status) { return allocate(bytes, GHND, status); }

ZEXPORT ZERR WINAPI IPLFree(LPVOID address) { return release(address); }

ZEXPORT LPVOID WINAPI IPLGlobalAlloc(DWORD bytes, UINT flags, ZERR* status) { return allocate(bytes, flags, status); }

ZEXPORT ZERR WINAPI IPLGlobalFree(LPVOID address) { return release(address); }
