// Pool, the ranges of kernel memory, and copies to and from a caller that
// refuse kernel memory and never fault.

#include "kernel_memory.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "faults.h"
#include "win/kernel/host.h"
#include "win/kernel/mm.h"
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

// Moves bytes between this process's addresses through the kernel, which
// reports a bad address instead of faulting. Falls back to a checked memcpy
// where the call is not allowed.
bool move_unfaulting(void* to, const void* from, size_t bytes, bool caller_is_source) {
  iovec local{caller_is_source ? to : const_cast<void*>(from), bytes};
  iovec remote{caller_is_source ? const_cast<void*>(from) : to, bytes};
  ssize_t moved = caller_is_source ? ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0)
                                   : ::process_vm_writev(::getpid(), &local, 1, &remote, 1, 0);
  if (moved == static_cast<ssize_t>(bytes)) return true;
  if (moved < 0 && (errno == EPERM || errno == ENOSYS)) {
    const void* caller = caller_is_source ? from : to;
    bool bad = caller_is_source ? IsBadReadPtr(caller, bytes) : IsBadWritePtr(const_cast<void*>(caller), bytes);
    if (bad) return false;
    std::memcpy(to, from, bytes);
    return true;
  }
  return false;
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
  return move_unfaulting(kernel, caller, bytes, true);
}

bool copy_to_caller(void* caller, const void* kernel, size_t bytes) {
  if (bytes == 0) return true;
  if (caller == nullptr || overlaps_kernel_range(caller, bytes)) return false;
  return move_unfaulting(caller, kernel, bytes, false);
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
