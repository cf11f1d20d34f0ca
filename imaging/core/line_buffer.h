#pragma once
// Lines kept in chunks: the storage of RAW and REE images. A chunk holds
// whole lines only, so every line is one piece of memory and the line table
// can point at it; no single allocation grows with the image's height.

#include <cstddef>
#include <vector>

#include "lib_block.h"

namespace imglib {

class LineBuffer {
 public:
  // The most a chunk holds, unless one line is longer.
  static constexpr size_t kChunkLimit = 16384;
  // Bytes past every chunk's data, so a reader that strays a little past a
  // line's end stays in the block.
  static constexpr size_t kChunkSlack = 32;

  // The largest multiple of the pitch that does not exceed kChunkLimit, or one
  // line when a line is longer.
  static constexpr size_t chunk_bytes_for(size_t pitch) {
    return pitch >= kChunkLimit || pitch == 0 ? pitch : kChunkLimit / pitch * pitch;
  }

  LineBuffer() = default;
  explicit LineBuffer(size_t chunk_bytes) : chunk_(chunk_bytes) {}

  size_t chunk_bytes() const { return chunk_; }

  // Room for `bytes` followed by `room` more, all in one chunk; `at` gets the
  // address of the bytes. -22 when they cannot fit one chunk, -9 when memory
  // is short (nothing changes then).
  ZERR append(size_t bytes, size_t room, std::byte*& at);

  // Where append() would put `bytes` without starting a chunk; null when the
  // last chunk has less room (or there is none). take() then keeps what was
  // written there.
  std::byte* free_room(size_t bytes) const {
    return chunks_.empty() || chunk_ - used_ < bytes ? nullptr : chunks_.back().data() + used_;
  }
  void take(size_t bytes) { used_ += bytes; }

 private:
  size_t chunk_ = 0;
  size_t used_ = 0;  // bytes taken in the last chunk
  std::vector<LibBlock> chunks_;
};

}  // namespace imglib
