// Mappings of device memory and the HAL's register functions: an access to
// a mapped range reaches the device on the bus at once; the range itself is
// reserved without access, so a plain dereference faults.

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "bus.h"
#include "faults.h"
#include "kernel_memory.h"
#include "win/kernel/hal.h"
#include "win/kernel/mm.h"

namespace zwin::kernel {
namespace {

// Turns register accesses on mapped device memory into bus reads and writes. MmMapIoSpace finds
// the BAR behind a physical address, reserves inaccessible pages for it and records a window. The
// register functions look their pointer up in the window list and pass the matching BAR offset to
// the device, or access plain memory when no window fits. MmUnmapIoSpace takes the window out
// first and then releases the pages. The list is shared by all threads, with lookups under a
// shared lock and changes under an exclusive one.
struct Window {
  uintptr_t begin = 0;
  size_t bytes = 0;
  // Whole pages reserved, as munmap needs them; the field above holds the length that was asked
  // for.
  size_t reserved = 0;
  std::shared_ptr<SlotRecord> slot;
  int bar = 0;
  uint64_t bar_offset = 0;
};

struct Windows {
  std::shared_mutex mutex;
  std::vector<Window> list;
};

Windows& windows() {
  static auto* w = new Windows;
  return *w;
}

// The window that holds [address, address + bytes), with the BAR offset of
// the address.
bool find_window(const volatile void* address, size_t bytes, Window& out, uint64_t& offset) {
  auto a = reinterpret_cast<uintptr_t>(address);
  Windows& w = windows();
  std::shared_lock<std::shared_mutex> lock(w.mutex);
  for (const Window& window : w.list) {
    // Compares distances instead of end addresses, so nothing can overflow.
    if (a >= window.begin && a - window.begin < window.bytes) {
      // An access that starts inside but runs past the end is no match. The caller then falls back
      // to a plain access, which faults on the reserved page.
      if (bytes > window.bytes - (a - window.begin)) return false;
      // The copy shares ownership of the slot record, so it outlives an unmap on another thread
      // once the lock is dropped.
      out = window;
      offset = window.bar_offset + (a - window.begin);
      return true;
    }
  }
  return false;
}

template <class T>
T read_register(const volatile T* reg) {
  Window window;
  uint64_t offset = 0;
  // The lock is already released here, so a slow device access does not hold up mapping and
  // unmapping.
  if (!find_window(reg, sizeof(T), window, offset)) return *reg;  // not a device: plain memory
  return static_cast<T>(bar_read(*window.slot, window.bar, offset, sizeof(T)));
}

template <class T>
void write_register(volatile T* reg, T value) {
  Window window;
  uint64_t offset = 0;
  if (!find_window(reg, sizeof(T), window, offset)) {
    *reg = value;
    return;
  }
  bar_write(*window.slot, window.bar, offset, value, sizeof(T));
}

template <class T>
void read_buffer(const volatile T* reg, T* buffer, ULONG count) {
  Window window;
  uint64_t offset = 0;
  size_t bytes = size_t{count} * sizeof(T);
  // The whole block must fit in one window; it is never split between device and plain memory.
  if (!find_window(reg, bytes, window, offset)) {
    for (ULONG i = 0; i < count; ++i) buffer[i] = reg[i];
    return;
  }
  bar_read_block(*window.slot, window.bar, offset, buffer, bytes, sizeof(T));
}

template <class T>
void write_buffer(volatile T* reg, const T* buffer, ULONG count) {
  Window window;
  uint64_t offset = 0;
  size_t bytes = size_t{count} * sizeof(T);
  if (!find_window(reg, bytes, window, offset)) {
    for (ULONG i = 0; i < count; ++i) reg[i] = buffer[i];
    return;
  }
  bar_write_block(*window.slot, window.bar, offset, buffer, bytes, sizeof(T));
}

}  // namespace
}  // namespace zwin::kernel

extern "C" {

PVOID MmMapIoSpace(PHYSICAL_ADDRESS physical, SIZE_T bytes, MEMORY_CACHING_TYPE) {
  if (bytes == 0) return nullptr;
  if (zwin::kernel::fault_status(zwin::kernel::testing::Fault::map_io_space) != 0) return nullptr;
  auto hit = zwin::kernel::find_bar(static_cast<uint64_t>(physical.QuadPart));
  // A mapping cannot run past the end that find_bar reports for its BAR.
  if (!hit || bytes > hit->remaining) return nullptr;
  // Reserved without access rights: only the HAL's functions reach the device.
  uint64_t page_offset = static_cast<uint64_t>(physical.QuadPart) & (PAGE_SIZE - 1);
  // With 4096-byte pages, 0x20 bytes at page offset 0xFF0 end at 0x1010 and so reserve two pages,
  // 0x2000 bytes.
  size_t reserved = (page_offset + bytes + PAGE_SIZE - 1) & ~size_t{PAGE_SIZE - 1};
  void* base = ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  zwin::kernel::Window window;
  // Keeps the physical address's offset within its page, so registers keep their alignment and
  // unmapping can round down to the base.
  window.begin = reinterpret_cast<uintptr_t>(base) + page_offset;
  window.bytes = bytes;
  window.reserved = reserved;
  window.slot = hit->slot;
  window.bar = hit->bar;
  window.bar_offset = hit->offset;
  // From here on copy_from_caller and copy_to_caller refuse addresses in this range.
  zwin::kernel::add_kernel_range(base, reserved);
  auto& w = zwin::kernel::windows();
  std::unique_lock<std::shared_mutex> lock(w.mutex);
  w.list.push_back(window);
  return reinterpret_cast<PVOID>(window.begin);
}

void MmUnmapIoSpace(PVOID address, SIZE_T) {
  auto& w = zwin::kernel::windows();
  zwin::kernel::Window window;
  {
    std::unique_lock<std::shared_mutex> lock(w.mutex);
    // Matches just the exact address MmMapIoSpace returned; anything else is ignored. The size
    // argument is not used, as the window knows its own.
    auto it = std::find_if(w.list.begin(), w.list.end(),
                           [&](const auto& x) { return x.begin == reinterpret_cast<uintptr_t>(address); });
    if (it == w.list.end()) return;
    window = *it;
    w.list.erase(it);
  }
  void* base = reinterpret_cast<void*>(window.begin & ~uintptr_t{PAGE_SIZE - 1});
  // Comes before munmap: once the pages are free, another thread could map the same address and
  // register it, and this call would erase that entry.
  zwin::kernel::remove_kernel_range(base);
  ::munmap(base, window.reserved);
}

// The pointer type picks the template instance, and with it the width of the device access.
UCHAR READ_REGISTER_UCHAR(volatile UCHAR* reg) { return zwin::kernel::read_register(reg); }
USHORT READ_REGISTER_USHORT(volatile USHORT* reg) { return zwin::kernel::read_register(reg); }
ULONG READ_REGISTER_ULONG(volatile ULONG* reg) { return zwin::kernel::read_register(reg); }
void WRITE_REGISTER_UCHAR(volatile UCHAR* reg, UCHAR value) { zwin::kernel::write_register(reg, value); }
void WRITE_REGISTER_USHORT(volatile USHORT* reg, USHORT value) { zwin::kernel::write_register(reg, value); }
void WRITE_REGISTER_ULONG(volatile ULONG* reg, ULONG value) { zwin::kernel::write_register(reg, value); }
void READ_REGISTER_BUFFER_UCHAR(volatile UCHAR* reg, PUCHAR buffer, ULONG count) {
  zwin::kernel::read_buffer(reg, buffer, count);
}
void READ_REGISTER_BUFFER_USHORT(volatile USHORT* reg, PUSHORT buffer, ULONG count) {
  zwin::kernel::read_buffer(reg, buffer, count);
}
void READ_REGISTER_BUFFER_ULONG(volatile ULONG* reg, PULONG buffer, ULONG count) {
  zwin::kernel::read_buffer(reg, buffer, count);
}
void WRITE_REGISTER_BUFFER_UCHAR(volatile UCHAR* reg, PUCHAR buffer, ULONG count) {
  zwin::kernel::write_buffer(reg, buffer, count);
}
void WRITE_REGISTER_BUFFER_USHORT(volatile USHORT* reg, PUSHORT buffer, ULONG count) {
  zwin::kernel::write_buffer(reg, buffer, count);
}
void WRITE_REGISTER_BUFFER_ULONG(volatile ULONG* reg, PULONG buffer, ULONG count) {
  zwin::kernel::write_buffer(reg, buffer, count);
}

}  // extern "C"
