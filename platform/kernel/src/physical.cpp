// Memory descriptor lists. Locking a caller's pages gives each page a
// physical page number below 4 GB; a range's pages are numbered in reverse
// order, so consecutive pages are never physically contiguous and a driver
// must ask for each page's address, as on the machine.

#include "physical.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "faults.h"
#include "win/kernel/host.h"
#include "win/kernel/mm.h"

namespace zwin::kernel {
namespace {

// Gives locked caller memory simulated physical page numbers, so that drivers and device DMA can
// work with physical addresses. MmProbeAndLockPages takes a run of free frames and records it in
// two maps, MmGetPhysicalAddress looks up a page's frame, physical_copy goes from a frame back to
// host memory, and MmUnlockPages takes the records out. They share the one Frames object under its
// mutex, and all must agree on the reversed numbering.
constexpr PFN_NUMBER kFirstFrame = 0x10000;  // physical 256 MB up
constexpr PFN_NUMBER kEndFrame = 0xFFFFF;    // below 4 GB

struct Locked {
  PFN_NUMBER first = 0;
  ULONG pages = 0;
  uintptr_t first_page = 0;  // virtual address of the range's first page
};

struct Frames {
  std::mutex mutex;
  std::map<PFN_NUMBER, Locked> by_frame;  // first frame -> range
  std::map<uintptr_t, PFN_NUMBER> by_page;  // virtual page -> frame (for MmGetPhysicalAddress)
};

Frames& frames() {
  static auto* f = new Frames;
  return *f;
}

// First fit of `pages` free frames. Caller holds the lock.
bool allocate_frames(Frames& f, ULONG pages, PFN_NUMBER& first) {
  PFN_NUMBER candidate = kFirstFrame;
  for (auto& [start, range] : f.by_frame) {
    // Ranges come in rising order and don't overlap, so start minus candidate is the free gap.
    // With ranges of 3 pages at 0x10000 and 2 at 0x10008, a request for 5 moves on to 0x10003,
    // finds a gap of 5 and takes it.
    if (start - candidate >= pages) break;
    candidate = start + range.pages;
  }
  if (candidate + pages > kEndFrame) return false;
  first = candidate;
  return true;
}

}  // namespace

bool physical_copy(uint64_t physical, void* data, size_t bytes, bool to_host) {
  Frames& f = frames();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto* cursor = static_cast<uint8_t*>(data);
  // Check every page before moving anything.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t address = physical;
    size_t left = bytes;
    uint8_t* at = cursor;
    while (left > 0) {
      PFN_NUMBER frame = static_cast<PFN_NUMBER>(address >> PAGE_SHIFT);
      auto it = f.by_frame.upper_bound(frame);
      if (it == f.by_frame.begin()) return false;
      --it;
      const Locked& range = it->second;
      if (frame >= range.first + range.pages) return false;
      // Undoes the reversal: in a range of 3 pages from frame 0x10000, frame 0x10000 has index 2,
      // the last host page. Because the next frame lies on a lower host page, no chunk may cross a
      // page end.
      ULONG index = range.pages - 1 - (frame - range.first);
      size_t in_page = address & (PAGE_SIZE - 1);
      size_t chunk = std::min<size_t>(left, PAGE_SIZE - in_page);
      if (pass == 1) {
        auto* host = reinterpret_cast<uint8_t*>(range.first_page + size_t{index} * PAGE_SIZE + in_page);
        if (to_host) {
          std::memcpy(host, at, chunk);
        } else {
          std::memcpy(at, host, chunk);
        }
      }
      address += chunk;
      at += chunk;
      left -= chunk;
    }
  }
  return true;
}

}  // namespace zwin::kernel

extern "C" {

PMDL IoAllocateMdl(PVOID address, ULONG length, BOOLEAN, BOOLEAN, struct _IRP*) {
  if (length == 0) return nullptr;
  auto* mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPool, sizeof(MDL), 0x206C644D));
  if (mdl == nullptr) return nullptr;
  auto a = reinterpret_cast<uintptr_t>(address);
  mdl->Size = sizeof(MDL);
  // Address 0x12345 becomes page 0x12000 and byte offset 0x345; no page is locked yet.
  mdl->StartVa = reinterpret_cast<PVOID>(a & ~uintptr_t{PAGE_SIZE - 1});
  mdl->ByteOffset = static_cast<ULONG>(a & (PAGE_SIZE - 1));
  mdl->ByteCount = length;
  mdl->MappedSystemVa = address;
  return mdl;
}

void IoFreeMdl(PMDL mdl) {
  if (mdl == nullptr) return;
  // The frames must be given back first, while the list still says which range they are.
  if (mdl->MdlFlags & MDL_PAGES_LOCKED) MmUnlockPages(mdl);
  ExFreePool(mdl);
}

void MmProbeAndLockPages(PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION operation) {
  if (NTSTATUS status = zwin::kernel::fault_status(zwin::kernel::testing::Fault::probe_and_lock); status != 0)
    ExRaiseStatus(status);
  PVOID start = MmGetMdlVirtualAddress(mdl);
  bool write = operation != IoReadAccess;
  // Only user mode is probed; a kernel-mode address is taken as given.
  if (mode == UserMode && !zwin::kernel::is_caller_memory(start, mdl->ByteCount, write))
    ExRaiseStatus(STATUS_ACCESS_VIOLATION);
  // Counts every page touched: offset 0xF00 with 0x200 bytes gives 0x20FF >> 12, which is 2.
  ULONG pages = static_cast<ULONG>((mdl->ByteOffset + mdl->ByteCount + PAGE_SIZE - 1) >> PAGE_SHIFT);
  auto& f = zwin::kernel::frames();
  std::lock_guard<std::mutex> lock(f.mutex);
  PFN_NUMBER first = 0;
  if (!zwin::kernel::allocate_frames(f, pages, first)) ExRaiseStatus(STATUS_INSUFFICIENT_RESOURCES);
  auto page = reinterpret_cast<uintptr_t>(mdl->StartVa);
  f.by_frame[first] = zwin::kernel::Locked{first, pages, page};
  // Three pages from frame 0x10000 get 0x10002, 0x10001 and 0x10000 in turn.
  for (ULONG i = 0; i < pages; ++i) f.by_page[page + size_t{i} * PAGE_SIZE] = first + pages - 1 - i;
  // Kept for MmUnlockPages, which finds the range by its first frame.
  mdl->HostLock = reinterpret_cast<PVOID>(static_cast<uintptr_t>(first));
  mdl->MdlFlags |= MDL_PAGES_LOCKED;
}

void MmUnlockPages(PMDL mdl) {
  if (!(mdl->MdlFlags & MDL_PAGES_LOCKED)) return;
  auto& f = zwin::kernel::frames();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto first = static_cast<PFN_NUMBER>(reinterpret_cast<uintptr_t>(mdl->HostLock));
  auto it = f.by_frame.find(first);
  if (it != f.by_frame.end()) {
    for (ULONG i = 0; i < it->second.pages; ++i) {
      auto page = it->second.first_page + size_t{i} * PAGE_SIZE;
      auto p = f.by_page.find(page);
      // Another list may have locked the same page since and replaced the entry, so only one that
      // still names this range's frame is erased.
      if (p != f.by_page.end() && p->second == first + it->second.pages - 1 - i) f.by_page.erase(p);
    }
    f.by_frame.erase(it);
  }
  mdl->MdlFlags &= ~MDL_PAGES_LOCKED;
  mdl->HostLock = nullptr;
}

// The answer holds for this one page; the next page's address has to be asked for separately. A
// page that is not locked gives 0.
PHYSICAL_ADDRESS MmGetPhysicalAddress(PVOID address) {
  PHYSICAL_ADDRESS result{};
  auto a = reinterpret_cast<uintptr_t>(address);
  auto& f = zwin::kernel::frames();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto it = f.by_page.find(a & ~uintptr_t{PAGE_SIZE - 1});
  if (it != f.by_page.end()) result.QuadPart = (LONGLONG{it->second} << PAGE_SHIFT) | LONGLONG(a & (PAGE_SIZE - 1));
  return result;
}

}  // extern "C"
