// The shared heap: the process heap behind ZCLAlloc and ZCLFree.

#include <cstdlib>
#include <cstring>

#include "zcl/memory.h"

// Allocates and frees through the C runtime, so both sides must share that runtime. A zero size is
// refused with ZERR_BAD_VALUE instead of reaching malloc.
void* WINAPI ZCLAlloc(DWORD size, DWORD flags, ZERR* status) {
  ZERR result = ZERR_OK;
  void* block = nullptr;
  if (size == 0) {
    result = ZERR_BAD_VALUE;
  } else {
    block = (flags & ZCL_ALLOC_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (block == nullptr) result = ZERR_NO_MEMORY;
  }
  if (status != nullptr) *status = result;
  return block;
}

ZERR WINAPI ZCLFree(void* block) {
  if (block == nullptr) return ZERR_NULL;
  std::free(block);
  return ZERR_OK;
}
