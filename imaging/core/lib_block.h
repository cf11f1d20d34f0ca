#pragma once
// A block of the library's allocator (IPLAlloc), owned: freed when the owner
// goes. Sizes beyond what one global-memory block holds fail as memory
// shortage.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ipl/context.h"
#include "win/memory.h"

namespace imglib {

class LibBlock {
 public:
  // The most one block holds.
  static constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

  LibBlock() = default;
  LibBlock(const LibBlock&) = delete;
  LibBlock& operator=(const LibBlock&) = delete;
  LibBlock(LibBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LibBlock& operator=(LibBlock&& other) noexcept {
    if (this != &other) {
      reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~LibBlock() { reset(); }

  // A zero-filled block of `bytes` (at least 1); -9 when it cannot be had.
  static ZERR make(uint64_t bytes, LibBlock& out) {
    if (bytes == 0 || bytes > kMaxBytes) return ZERR_NO_MEMORY;
    ZERR status = ZERR_OK;
    auto* data = static_cast<std::byte*>(IPLAlloc(static_cast<DWORD>(bytes), 0, &status));
    if (data == nullptr) return status;
    out = LibBlock(data, static_cast<size_t>(bytes));
    return ZERR_OK;
  }

  // A block of `bytes` whose contents are left as they come, for a buffer
  // that is always written before it is read: its pages are touched only
  // as it fills. -9 when it cannot be had.
  static ZERR make_uncleared(uint64_t bytes, LibBlock& out) {
    if (bytes == 0 || bytes > kMaxBytes) return ZERR_NO_MEMORY;
    ZERR status = ZERR_OK;
    auto* data = static_cast<std::byte*>(IPLGlobalAlloc(static_cast<DWORD>(bytes), GMEM_MOVEABLE, &status));
    if (data == nullptr) return status;
    out = LibBlock(data, static_cast<size_t>(bytes));
    return ZERR_OK;
  }

  void reset() {
    if (data_ != nullptr) IPLFree(data_);
    data_ = nullptr;
    size_ = 0;
  }

  // Gives up ownership: the caller frees the block with IPLFree.
  [[nodiscard]] std::byte* release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

  std::byte* data() const { return data_; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }

 private:
  LibBlock(std::byte* data, size_t size) : data_(data), size_(size) {}

  std::byte* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace imglib
