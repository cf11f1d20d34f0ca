// Global memory blocks behind handle-table tokens.
//
// One mutex guards every change of a block: a call resolves its token and
// works on the block under it, so a block freed by one thread is never
// touched by another. Locking a block is a token check and a counter under
// that mutex.
//
// Reading a block's address and size takes no lock: block records are never
// given back to the system, only reused, and the token is checked again
// after the read, so a read that raced with a free (and perhaps the record's
// reuse by another block) is seen and refused.

#include "win/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/error.h"
#include "win/handles.h"
#include "win/testing.h"

namespace {

constexpr SIZE_T kMaxBlock = 0x7FFFFFFF;
constexpr uint32_t kMaxLocks = 0xFFFFFFFF;

// Written under heap_mutex; data, size and discarded are also read without it.
struct Block {
  std::atomic<std::byte*> data{nullptr};  // null while discarded
  std::atomic<size_t> size{0};
  size_t capacity = 0;  // bytes usable without moving
  uint32_t locks = 0;
  bool moveable = false;
  bool discardable = false;
  std::atomic<bool> discarded{false};
  bool ddeshare = false;
};

std::mutex heap_mutex;

// Block records: made as needed, reused after a free, never destroyed (a
// reader without the lock may still look at a freed one). Guarded by
// heap_mutex.
class BlockStore {
 public:
  Block* take() {
    if (free_.empty()) return &records_.emplace_back();
    Block* block = free_.back();
    free_.pop_back();
    return block;
  }
  void give_back(Block* block) {
    block->data = nullptr;
    block->size = 0;
    block->capacity = 0;
    block->locks = 0;
    block->moveable = block->discardable = block->discarded = block->ddeshare = false;
    free_.push_back(block);
  }

 private:
  std::deque<Block> records_;
  std::vector<Block*> free_;
};

BlockStore& block_store() {
  static auto* store = new BlockStore;  // outlives static destructors
  return *store;
}
// Address -> handle, for GlobalHandle. Guarded by heap_mutex.
std::unordered_map<const void*, HGLOBAL>& addresses() {
  static auto* map = new std::unordered_map<const void*, HGLOBAL>;  // outlives static destructors
  return *map;
}

std::atomic<DWORD> fail_next{0};
std::atomic<SIZE_T> fail_above{0};

bool injected_failure(SIZE_T bytes) {
  SIZE_T above = fail_above.load(std::memory_order_relaxed);
  if (above != 0 && bytes > above) return true;
  DWORD n = fail_next.load(std::memory_order_relaxed);
  while (n > 0) {
    if (fail_next.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

// New memory for a block; a zero-byte block still gets a unique address.
std::byte* allocate(SIZE_T bytes, bool zero) {
  if (bytes > kMaxBlock || injected_failure(bytes)) return nullptr;
  size_t real = bytes == 0 ? 1 : bytes;
  return static_cast<std::byte*>(zero ? std::calloc(real, 1) : std::malloc(real));
}

Block* resolve(HGLOBAL handle) {
  auto* block = zwin::resolve<Block>(handle, ZWIN_KIND_GLOBAL);
  if (block == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

void set_data(HGLOBAL handle, Block& block, std::byte* data, size_t size) {
  if (block.data != nullptr) addresses().erase(block.data.load());
  block.data = data;
  block.size = size;
  block.capacity = size;
  if (data != nullptr) addresses()[data] = handle;
}

// What a block holds, read without the lock.
struct BlockView {
  bool live = false;
  std::byte* data = nullptr;
  size_t size = 0;
  bool discarded = false;
};

BlockView read_block(HGLOBAL handle) {
  Block* block = resolve(handle);
  if (block == nullptr) return {};
  const BlockView view{true, block->data.load(), block->size.load(), block->discarded.load()};
  // Freed since it was resolved: what was read may belong to another block.
  if (zwin_handle_resolve(handle, ZWIN_KIND_GLOBAL) != block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  return view;
}

HGLOBAL fail_memory() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

HGLOBAL modify(HGLOBAL handle, Block& block, UINT flags) {
  if ((flags & GMEM_MOVEABLE) && !block.moveable) {
    block.moveable = true;
    block.locks = 0;
  }
  if ((flags & GMEM_DISCARDABLE) && block.moveable) block.discardable = true;
  return handle;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (flags & ~UINT{GMEM_VALID_FLAGS}) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  const bool discarded = moveable && bytes == 0;
  std::byte* data = nullptr;
  if (!discarded) {
    data = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (data == nullptr) return fail_memory();
  }
  std::lock_guard<std::mutex> lock(heap_mutex);
  Block* block = block_store().take();
  block->moveable = moveable;
  block->discardable = moveable && (flags & GMEM_DISCARDABLE) != 0;
  block->ddeshare = (flags & GMEM_DDESHARE) != 0;
  block->discarded = discarded;
  HGLOBAL handle = zwin_handle_register(ZWIN_KIND_GLOBAL, block);
  if (handle == 0) {
    block_store().give_back(block);
    std::free(data);
    return fail_memory();
  }
  set_data(handle, *block, data, bytes);
  return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> lock(heap_mutex);
  Block* block = resolve(handle);
  if (block == nullptr) return 0;
  if (flags & GMEM_MODIFY) return modify(handle, *block, flags);
  if (bytes > kMaxBlock) return fail_memory();
  const bool zero = (flags & GMEM_ZEROINIT) != 0;

  if (bytes == 0 && (flags & GMEM_MOVEABLE) && block->moveable) {
    if (block->locks > 0) return fail_memory();
    std::byte* old = block->data.load();
    set_data(handle, *block, nullptr, 0);
    std::free(old);
    block->discarded = true;
    return handle;
  }
  if (block->discarded) {
    if (bytes == 0) return handle;
    std::byte* data = allocate(bytes, zero);
    if (data == nullptr) return fail_memory();
    set_data(handle, *block, data, bytes);
    block->discarded = false;
    return handle;
  }
  if (bytes <= block->capacity) {
    if (zero && bytes > block->size) std::memset(block->data.load() + block->size, 0, bytes - block->size);
    block->size = bytes;
    return handle;
  }
  const bool may_move = (flags & GMEM_MOVEABLE) || (block->moveable && block->locks == 0);
  if (!may_move || injected_failure(bytes)) return fail_memory();
  auto* data = static_cast<std::byte*>(std::realloc(block->data.load(), bytes));
  if (data == nullptr) return fail_memory();
  size_t old_size = block->size;
  addresses().erase(block->data.load());  // the old address is gone either way
  block->data = nullptr;
  set_data(handle, *block, data, bytes);
  if (zero) std::memset(data + old_size, 0, bytes - old_size);
  return handle;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (handle == 0) return 0;
  std::byte* data = nullptr;
  {
    std::lock_guard<std::mutex> lock(heap_mutex);
    auto* block = static_cast<Block*>(zwin_handle_unregister(handle, ZWIN_KIND_GLOBAL));
    if (block == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return handle;
    }
    data = block->data;
    if (data != nullptr) addresses().erase(data);
    block_store().give_back(block);
  }
  std::free(data);
  return 0;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(heap_mutex);
  Block* block = resolve(handle);
  if (block == nullptr) return nullptr;
  if (block->discarded) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (block->moveable && block->locks < kMaxLocks) ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(heap_mutex);
  Block* block = resolve(handle);
  if (block == nullptr) return FALSE;
  if (block->moveable) {
    if (block->locks == 0) return zwin::fail(ERROR_NOT_LOCKED);
    if (--block->locks > 0) return TRUE;
  }
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  const BlockView view = read_block(handle);
  return view.live && !view.discarded ? view.size : 0;
}

UINT GlobalFlags(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(heap_mutex);
  Block* block = resolve(handle);
  if (block == nullptr) return GMEM_INVALID_HANDLE;
  UINT flags = block->locks > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : block->locks;
  if (block->discardable) flags |= GMEM_DISCARDABLE;
  if (block->discarded) flags |= GMEM_DISCARDED;
  if (block->ddeshare) flags |= GMEM_DDESHARE;
  return flags;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
  std::lock_guard<std::mutex> lock(heap_mutex);
  auto found = addresses().find(pointer);
  if (pointer == nullptr || found == addresses().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return found->second;
}

LPVOID zwin_global_address(HGLOBAL handle, SIZE_T* bytes) {
  if (bytes != nullptr) *bytes = 0;
  const BlockView view = read_block(handle);
  if (!view.live) return nullptr;
  if (view.discarded) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (bytes != nullptr) *bytes = view.size;
  return view.data;
}

void zwin_test_fail_global_alloc(DWORD count) { fail_next.store(count, std::memory_order_relaxed); }

void zwin_test_fail_global_alloc_above(SIZE_T bytes) { fail_above.store(bytes, std::memory_order_relaxed); }

}  // extern "C"
