#pragma once
// What image and document descriptors share: a movable global memory block
// holding the dispatcher's header, followed by the filter's private data.

#include <cstddef>
#include <cstdint>

#include "statuses.h"
#include "win/memory.h"
#include "zerr.h"

namespace filterhub {

// The filter's private data follows the header.
template <class Header>
void* private_data(Header* header) {
  return reinterpret_cast<std::byte*>(header) + sizeof(Header);
}

// The header in front of the private data that the dispatcher handed a
// filter, or null when `data` is no such pointer. The block is found through
// the handle table, so a stray pointer is refused without being read.
template <class Header>
Header* header_of(void* data) {
  const auto address = reinterpret_cast<uintptr_t>(data);
  if (address < sizeof(Header)) return nullptr;
  void* start = reinterpret_cast<void*>(address - sizeof(Header));
  HGLOBAL block = GlobalHandle(start);
  if (block == 0) return nullptr;
  const SIZE_T size = GlobalSize(block);
  auto* header = static_cast<Header*>(start);
  if (size < sizeof(Header) || header->signature != Header::kSignature ||
      header->private_size > size - sizeof(Header)) {
    return nullptr;
  }
  return header;
}

// A descriptor locked for the length of one call, after the checks every
// call makes: -16 for a null or dead handle, -17 for a block that is not a
// descriptor of this kind.
template <class Header>
class Locked {
 public:
  explicit Locked(HGLOBAL handle) {
    if (handle == 0) return;
    void* memory = GlobalLock(handle);
    if (memory == nullptr) return;
    handle_ = handle;
    const SIZE_T size = GlobalSize(handle);
    auto* header = static_cast<Header*>(memory);
    if (size < sizeof(Header) || header->signature != Header::kSignature ||
        header->private_size > size - sizeof(Header)) {
      unlock();
      status_ = kBadDescriptor;
      return;
    }
    header_ = header;
    status_ = 0;
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { unlock(); }

  ZERR status() const { return status_; }
  explicit operator bool() const { return header_ != nullptr; }
  Header* operator->() const { return header_; }
  Header& operator*() const { return *header_; }
  Header* get() const { return header_; }
  void* data() const { return private_data(header_); }
  HGLOBAL handle() const { return handle_; }

  // Unlocks and frees the block (the descriptor ends).
  void free() {
    HGLOBAL handle = handle_;
    unlock();
    GlobalFree(handle);
  }

 private:
  void unlock() {
    if (handle_ != 0) GlobalUnlock(handle_);
    handle_ = 0;
    header_ = nullptr;
  }

  HGLOBAL handle_ = 0;
  Header* header_ = nullptr;
  ZERR status_ = ZERR_BAD_HANDLE;
};

// A new zeroed, movable block of a header and `private_size` bytes, locked.
// status -9 when it cannot be had, -10 when it cannot be locked (it is freed).
struct NewBlock {
  HGLOBAL handle = 0;
  void* memory = nullptr;
  ZERR status = 0;
};

inline NewBlock allocate_descriptor(size_t header_size, DWORD private_size) {
  NewBlock block;
  block.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header_size + private_size);
  if (block.handle == 0) {
    block.status = ZERR_NO_MEMORY;
    return block;
  }
  block.memory = GlobalLock(block.handle);
  if (block.memory == nullptr) {
    GlobalFree(block.handle);
    block.handle = 0;
    block.status = kMemoryManagement;
  }
  return block;
}

// Writes a status to an out pointer that may be null.
inline void report(ZERR* out, ZERR status) {
  if (out != nullptr) *out = status;
}

}  // namespace filterhub
