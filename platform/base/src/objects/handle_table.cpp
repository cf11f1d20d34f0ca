// The process-wide handle table: lock-free resolution, locked issue and end.

#include <array>
#include <atomic>
#include <deque>
#include <mutex>

#include "win/handles.h"

namespace {

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxGeneration = 0xFFE;  // keeps 0xFFFFFFFF unissued
// Slots come in chunks of 16 KB, made as handles are issued: a process that
// holds a few handles touches a few pages of the table, not hundreds.
constexpr uint32_t kChunkBits = 10;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kChunkCount = (1u << kIndexBits) / kChunkSize;
// Ended slots wait in a queue this long before reuse, so a stale token keeps
// failing for as long as possible.
constexpr size_t kMinFreeBeforeReuse = 1024;

// A live slot's kind word carries this bit while the process holds the token
// for its life (see zwin_handle_hold).
constexpr uint32_t kHeldBit = 0x80000000u;

struct Slot {
  // (generation << 32) | kind while live, the held bit beside the kind;
  // generation << 32 when free.
  std::atomic<uint64_t> state{0};
  std::atomic<void*> object{nullptr};
};

struct Chunk {
  std::array<Slot, kChunkSize> slots;
};

// The chunk list and the first chunk are zero-filled static storage: a page
// of them is touched only when a handle is issued in it, where a table made
// on the heap would be cleared, every page, by the first handle's issue.
constinit std::array<std::atomic<Chunk*>, kChunkCount> chunk_list{};
constinit Chunk first_chunk{};

class HandleTable {
 public:
  HANDLE add(uint32_t kind, void* object) {
    if (kind == ZWIN_KIND_NONE || (kind & kHeldBit) != 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (free_.size() > kMinFreeBeforeReuse || next_ > kIndexMask) {
      if (free_.empty()) return 0;
      index = free_.front();
      free_.pop_front();
    } else {
      index = next_;
      Chunk* chunk = chunk_list[index >> kChunkBits].load(std::memory_order_relaxed);
      if (chunk == nullptr) {
        // Lives as long as the table: for the process.
        chunk = (index >> kChunkBits) == 0 ? &first_chunk : new Chunk;
        chunk_list[index >> kChunkBits].store(chunk, std::memory_order_release);
      }
      ++next_;
      limit_.store(next_, std::memory_order_release);
    }
    Slot& slot = slot_at(index);
    uint32_t generation = static_cast<uint32_t>(slot.state.load(std::memory_order_relaxed) >> 32);
    generation = generation >= kMaxGeneration ? 1 : generation + 1;
    slot.object.store(object, std::memory_order_relaxed);
    slot.state.store((uint64_t{generation} << 32) | kind, std::memory_order_release);
    ++live_;
    return (generation << kIndexBits) | index;
  }

  Slot* find(HANDLE token, uint32_t kind) const {
    uint32_t index = token & kIndexMask;
    uint32_t generation = token >> kIndexBits;
    if (index == 0 || generation == 0 || index >= limit_.load(std::memory_order_acquire)) return nullptr;
    Chunk* chunk = chunk_list[index >> kChunkBits].load(std::memory_order_acquire);
    if (chunk == nullptr) return nullptr;
    Slot& slot = chunk->slots[index & (kChunkSize - 1)];
    uint64_t state = slot.state.load(std::memory_order_acquire);
    if ((state >> 32) != generation) return nullptr;
    uint32_t live_kind = static_cast<uint32_t>(state) & ~kHeldBit;
    if (live_kind == ZWIN_KIND_NONE) return nullptr;
    if (kind != ZWIN_KIND_NONE && live_kind != kind) return nullptr;
    return &slot;
  }

  void* resolve(HANDLE token, uint32_t kind) const {
    if (kind == ZWIN_KIND_NONE) return nullptr;
    Slot* slot = find(token, kind);
    if (slot == nullptr) return nullptr;
    const uint64_t before = slot->state.load(std::memory_order_acquire);
    void* object = slot->object.load(std::memory_order_acquire);
    // The slot may have been ended and issued again between the check and the
    // read: its state then differs, and the old token names nothing.
    if (slot->state.load(std::memory_order_acquire) != before) return nullptr;
    if ((before >> 32) != (token >> kIndexBits)) return nullptr;
    return object;
  }

  uint32_t kind_of(HANDLE token) const {
    Slot* slot = find(token, ZWIN_KIND_NONE);
    return slot ? static_cast<uint32_t>(slot->state.load(std::memory_order_acquire)) & ~kHeldBit : ZWIN_KIND_NONE;
  }

  void* remove(HANDLE token, uint32_t kind) {
    if (kind == ZWIN_KIND_NONE) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = find(token, kind);
    if (slot == nullptr) return nullptr;
    void* object = slot->object.load(std::memory_order_relaxed);
    const uint64_t state = slot->state.load(std::memory_order_relaxed);
    slot->state.store((state >> 32) << 32, std::memory_order_release);
    slot->object.store(nullptr, std::memory_order_relaxed);
    free_.push_back(token & kIndexMask);
    --live_;
    if ((state & kHeldBit) != 0) --held_;
    return object;
  }

  bool hold(HANDLE token, bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = find(token, ZWIN_KIND_NONE);
    if (slot == nullptr) return false;
    const uint64_t state = slot->state.load(std::memory_order_relaxed);
    if (((state & kHeldBit) != 0) == held) return true;
    slot->state.store(held ? state | kHeldBit : state & ~uint64_t{kHeldBit}, std::memory_order_release);
    held ? ++held_ : --held_;
    return true;
  }

  bool rebind(HANDLE token, uint32_t kind, void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = find(token, kind);
    if (slot == nullptr) return false;
    slot->object.store(object, std::memory_order_release);
    return true;
  }

  uint32_t live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_ - held_;
  }

 private:
  Slot& slot_at(uint32_t index) {
    return chunk_list[index >> kChunkBits].load(std::memory_order_relaxed)->slots[index & (kChunkSize - 1)];
  }

  mutable std::mutex mutex_;
  std::deque<uint32_t> free_;
  uint32_t next_ = 1;
  std::atomic<uint32_t> limit_{1};
  uint32_t live_ = 0;
  uint32_t held_ = 0;  // live slots with the held bit
};

HandleTable& table() {
  // Never destroyed: handles may be ended by static destructors of other
  // libraries during process exit.
  static HandleTable* instance = new HandleTable;
  return *instance;
}

}  // namespace

extern "C" {

HANDLE zwin_handle_register(uint32_t kind, void* object) { return table().add(kind, object); }

void* zwin_handle_resolve(HANDLE token, uint32_t kind) { return table().resolve(token, kind); }

uint32_t zwin_handle_kind(HANDLE token) { return table().kind_of(token); }

void* zwin_handle_unregister(HANDLE token, uint32_t kind) { return table().remove(token, kind); }

BOOL zwin_handle_rebind(HANDLE token, uint32_t kind, void* object) {
  return table().rebind(token, kind, object) ? TRUE : FALSE;
}

BOOL zwin_handle_hold(HANDLE token, BOOL held) { return table().hold(token, held != FALSE) ? TRUE : FALSE; }

DWORD zwin_handle_count(void) { return table().live(); }

}  // extern "C"
