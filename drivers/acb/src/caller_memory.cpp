// Guarded copies of caller memory through the kernel host.

#include "caller_memory.h"

#include <cstring>

#include "win/kernel/host.h"

namespace acb {

// Routes each copy by direction to the kernel host's guarded routines, while HostBuffer uses plain
// memcpy for the driver's own memory and the guarded path for a caller's.
bool AcbProtectedCopy(void* destination, const void* source, size_t bytes, CopyDirection direction) {
  if (bytes == 0) return true;
  return direction == CopyDirection::kFromCaller ? zwin::kernel::copy_from_caller(destination, source, bytes)
                                                 : zwin::kernel::copy_to_caller(destination, source, bytes);
}

// The buffer carries no length, so whoever calls must keep offset + bytes inside it.
bool HostBuffer::put(size_t offset, const void* data, size_t bytes) const {
  if (caller) return write_caller(base + offset, data, bytes);
  std::memcpy(base + offset, data, bytes);
  return true;
}

bool HostBuffer::get(size_t offset, void* data, size_t bytes) const {
  if (caller) return read_caller(data, base + offset, bytes);
  std::memcpy(data, base + offset, bytes);
  return true;
}

}  // namespace acb
