#pragma once
// Bytes kept in memory as they were stored, with the places where strips
// ended: what a filter holds of an image in a coded format it does not
// interpret.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "stgfilter.h"

namespace zflt {

class StripBytes {
 public:
  bool empty() const { return bytes_.empty(); }

  // Drops every byte and strip.
  void clear() {
    bytes_.clear();
    strip_ends_.clear();
    rewind();
  }

  // Reads start again at the first byte.
  void rewind() {
    position_ = 0;
    strip_ = 0;
  }

  // Appends a chunk; `end` STG_END_OF_STRIP ends a strip after it.
  void store(const uint8_t* buffer, DWORD count, ZERR end) {
    bytes_.insert(bytes_.end(), buffer, buffer + count);
    if (end == STG_END_OF_STRIP) strip_ends_.push_back(bytes_.size());
  }

  // Up to `count` bytes from the read position, never past the end of the
  // current strip; *status becomes STG_END_OF_STRIP at a strip's end and
  // STG_END_OF_IMAGE at the last byte.
  DWORD retrieve(uint8_t* buffer, DWORD count, ZERR* status) {
    const bool last = strip_ >= strip_ends_.size();
    const size_t end = last ? bytes_.size() : strip_ends_[strip_];
    const size_t n = std::min<size_t>(count, end - position_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (position_ == end) {
      *status = last ? STG_END_OF_IMAGE : STG_END_OF_STRIP;
      if (!last) ++strip_;
    }
    return static_cast<DWORD>(n);
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> strip_ends_;
  size_t position_ = 0;
  size_t strip_ = 0;
};

}  // namespace zflt
