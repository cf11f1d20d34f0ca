// Appending lines to the chunks of a line buffer.

#include "line_buffer.h"

#include <new>

namespace imglib {

// Carves lines off the last chunk and starts a new one when the remainder is too small, leaving
// that tail unused.
ZERR LineBuffer::append(size_t bytes, size_t room, std::byte*& at) {
  const size_t need = bytes + room;
  // The second test catches a sum that wrapped around.
  if (need > chunk_ || need < bytes) return ZERR_BAD_DATA;
  if (chunks_.empty() || chunk_ - used_ < need) {
    LibBlock chunk;
    if (ZERR status = LibBlock::make(chunk_ + kChunkSlack, chunk)) return status;
    try {
      chunks_.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    used_ = 0;
  }
  at = chunks_.back().data() + used_;
  used_ += need;
  return ZERR_OK;
}

}  // namespace imglib
