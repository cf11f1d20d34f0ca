#pragma once
// Page tables filled in one call: a page image read out of a mapping made
// for it, or written into a block made for it, would otherwise take a fault
// at the first touch of each 4 KB page, which costs more than the copy. A
// kernel that cannot do it leaves the range as it was (it is then faulted
// in as it is touched).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace zv {

// Below this a range is left to fault in as it is touched.
constexpr size_t kPrefaultBytes = 64 * 1024;

inline void prefault(const void* start, size_t bytes, bool write) {
  if (start == nullptr || bytes < kPrefaultBytes) return;
  constexpr uintptr_t kPage = 4096;
  // The whole pages inside the range: a block's first and last pages may
  // be shared with other allocations.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
  if (end <= first) return;
  (void)madvise(reinterpret_cast<void*>(first), end - first, write ? MADV_POPULATE_WRITE : MADV_POPULATE_READ);
}

}  // namespace zv
