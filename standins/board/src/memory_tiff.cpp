/*
 * Gives libtiff its file callbacks over one byte vector. They share the position at_, which open()
 * sets back to 0 and reads, writes and seeks move.
 */
#include "memory_tiff.h"

#include <algorithm>
#include <cstring>

namespace acbboard {

TIFF* MemoryTiff::open(const char* mode) {
  at_ = 0;
  return TIFFClientOpen("memory", mode, this, read, write, seek, close, size, map, unmap);
}

tmsize_t MemoryTiff::read(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<MemoryTiff*>(h);
  if (size <= 0 || m->at_ >= m->bytes_.size()) return 0;
  size_t n = std::min<uint64_t>(static_cast<uint64_t>(size), m->bytes_.size() - m->at_);
  std::memcpy(buffer, m->bytes_.data() + m->at_, n);
  m->at_ += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemoryTiff::write(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<MemoryTiff*>(h);
  if (size <= 0) return 0;
  uint64_t end = m->at_ + static_cast<uint64_t>(size);
  // Caps the file at 2 GB; below that, resize() fills any gap left by a seek past the end with
  // zeros.
  if (end > (uint64_t{1} << 31)) return -1;
  if (end > m->bytes_.size()) m->bytes_.resize(end);
  std::memcpy(m->bytes_.data() + m->at_, buffer, static_cast<size_t>(size));
  m->at_ = end;
  return size;
}

toff_t MemoryTiff::seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryTiff*>(h);
  uint64_t base = whence == SEEK_CUR ? m->at_ : whence == SEEK_END ? m->bytes_.size() : 0;
  // A negative offset arrives wrapped to unsigned, and the sum wraps back: 100 plus -20 gives 80.
  // A result below zero stays huge and is refused.
  uint64_t to = base + offset;
  if (to > (uint64_t{1} << 31)) return static_cast<toff_t>(-1);
  m->at_ = to;
  return to;
}

int MemoryTiff::close(thandle_t) { return 0; }

toff_t MemoryTiff::size(thandle_t h) { return static_cast<MemoryTiff*>(h)->bytes_.size(); }

}  // namespace acbboard
