// Pool, the ranges of kernel memory, and copies to and from a caller that
// refuse kernel memory and never fault.

#include "kernel_memory.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "faults.h"
#include "win/kernel/host.h"
#include "win/kernel/mm.h"
#include "win/seh.h"
#include "win/system.h"

namespace zwin::kernel {
namespace {

struct Ranges {
  std::mutex mutex;
  std::map<uintptr_t, uintptr_t> ranges;  // begin -> end
  std::map<uintptr_t, ULONG> pool_tags;   // pool block -> tag
};

Ranges& ranges() {
  static auto* r = new Ranges;
  return *r;
}

// Copies with no call that a sanitizer could intercept and no check of its
// own: the caller's address may be any address at all.
void copy_plain(void* to, const void* from, size_t bytes) {
#if defined(__x86_64__)
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
#else
  auto* target = static_cast<volatile unsigned char*>(to);
  const auto* source = static_cast<const volatile unsigned char*>(from);
  for (size_t i = 0; i < bytes; ++i) target[i] = source[i];
#endif
}

int take_memory_faults(EXCEPTION_POINTERS* info) {
  DWORD code = info->ExceptionRecord->ExceptionCode;
  return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR ? EXCEPTION_EXECUTE_HANDLER
                                                                                : EXCEPTION_CONTINUE_SEARCH;
}

// Moves bytes between this process's addresses under a fault guard: an
// unmapped, protected or vanished page ends the copy with false instead of
// the process. No system call on the way, which matters on every request.
bool move_unfaulting(void* to, const void* from, size_t bytes) {
  return zwin::seh_try(
      [&] {
        copy_plain(to, from, bytes);
        return true;
      },
      take_memory_faults, [] { return false; });
}

}  // namespace

void add_kernel_range(const void* begin, size_t bytes) {
  Ranges& r = ranges();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto b = reinterpret_cast<uintptr_t>(begin);
  r.ranges[b] = b + bytes;
}

void remove_kernel_range(const void* begin) {
  Ranges& r = ranges();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.ranges.erase(reinterpret_cast<uintptr_t>(begin));
}

bool overlaps_kernel_range(const void* begin, size_t bytes) {
  Ranges& r = ranges();
  auto b = reinterpret_cast<uintptr_t>(begin);
  uintptr_t e = b + bytes;
  if (e < b) return true;  // wraps
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.ranges.upper_bound(b);
  if (it != r.ranges.begin() && std::prev(it)->second > b) return true;
  return it != r.ranges.end() && it->first < e;
}

size_t kernel_range_count() {
  Ranges& r = ranges();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.pool_tags.size();
}

bool is_caller_memory(const void* address, size_t bytes, bool write) {
  if (bytes == 0) return true;
  if (address == nullptr || overlaps_kernel_range(address, bytes)) return false;
  return write ? !IsBadWritePtr(const_cast<void*>(address), bytes) : !IsBadReadPtr(address, bytes);
}

bool copy_from_caller(void* kernel, const void* caller, size_t bytes) {
  if (bytes == 0) return true;
  if (caller == nullptr || overlaps_kernel_range(caller, bytes)) return false;
  return move_unfaulting(kernel, caller, bytes);
}

bool copy_to_caller(void* caller, const void* kernel, size_t bytes) {
  if (bytes == 0) return true;
  if (caller == nullptr || overlaps_kernel_range(caller, bytes)) return false;
  return move_unfaulting(caller, kernel, bytes);
}

namespace testing {
size_t pool_blocks() { return kernel_range_count(); }
}  // namespace testing

}  // namespace zwin::kernel

extern "C" {

PVOID ExAllocatePoolWithTag(POOL_TYPE, SIZE_T bytes, ULONG tag) {
  if (zwin::kernel::fault_status(zwin::kernel::testing::Fault::pool) != 0) return nullptr;
  void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (block == nullptr) return nullptr;
  auto& r = zwin::kernel::ranges();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto b = reinterpret_cast<uintptr_t>(block);
  r.ranges[b] = b + bytes;
  r.pool_tags[b] = tag;
  return block;
}

PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes) { return ExAllocatePoolWithTag(type, bytes, 0x656E6F4E); }

void ExFreePoolWithTag(PVOID block, ULONG) {
  if (block == nullptr) return;
  auto& r = zwin::kernel::ranges();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto b = reinterpret_cast<uintptr_t>(block);
    if (r.pool_tags.erase(b) == 0) {
      // Freeing what is no pool block would corrupt the system: stop here.
      std::fprintf(stderr, "kernel host: ExFreePool of %p, which is no pool block\n", block);
      std::abort();
    }
    r.ranges.erase(b);
  }
  std::free(block);
}

void ExFreePool(PVOID block) { ExFreePoolWithTag(block, 0); }

void ExRaiseStatus(NTSTATUS status) { throw zwin::kernel::RaisedStatus{status}; }

}  // extern "C"
