#pragma once
// The one way the driver touches a caller's memory: a copy that refuses
// memory that is not the caller's own user-mode memory (pool, device
// windows, unmapped or read-only pages) and reports it instead of faulting.

#include <cstddef>
#include <cstdint>

namespace acb {

enum class CopyDirection { kFromCaller, kToCaller };

// Copies `bytes` between the caller's memory and the driver's; false when
// the caller's side cannot be read (kFromCaller) or written (kToCaller). A
// length of 0 copies nothing and succeeds.
bool AcbProtectedCopy(void* destination, const void* source, size_t bytes, CopyDirection direction);

inline bool read_caller(void* kernel, const void* caller, size_t bytes) {
  return AcbProtectedCopy(kernel, caller, bytes, CopyDirection::kFromCaller);
}
inline bool write_caller(void* caller, const void* kernel, size_t bytes) {
  return AcbProtectedCopy(caller, kernel, bytes, CopyDirection::kToCaller);
}

// A host buffer of a transfer: the driver's own memory, or the caller's
// (every access then goes through AcbProtectedCopy).
struct HostBuffer {
  uint8_t* base = nullptr;
  bool caller = false;
  // Copies into or out of the buffer at `offset`; false when the caller's
  // memory refused.
  bool put(size_t offset, const void* data, size_t bytes) const;
  bool get(size_t offset, void* data, size_t bytes) const;
  HostBuffer at(size_t offset) const { return {base + offset, caller}; }
};

}  // namespace acb
