// Resolving object handles through the global-memory table.

#include "object_handle.h"

#include <windows.h>

namespace imglib {

void* object_block(IPLHANDLE handle, size_t bytes) {
  if (handle == 0) return nullptr;
  // Objects stay locked for life, so their address is read without a lock.
  SIZE_T size = 0;
  void* address = zwin_global_address(handle, &size);
  return size >= bytes ? address : nullptr;
}

DWORD object_tag(IPLHANDLE handle) {
  const void* block = object_block(handle, sizeof(DWORD));
  DWORD tag = 0;
  if (block != nullptr) std::memcpy(&tag, block, sizeof(tag));
  return tag;
}

IPLHANDLE object_handle(const void* address) { return GlobalHandle(address); }

}  // namespace imglib
