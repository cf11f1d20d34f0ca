// ZEMS32.FLT: the least a storage session needs of the "EMS" filter: a
// filter that is no file filter and keeps the bytes stored into an image, in
// any compression, for the life of its descriptor, strips and all.

#include <algorithm>
#include <cstring>
#include <vector>

#include "filter_kit.h"
#include "filterhub.h"

namespace zflt::ems {
namespace {

constexpr FilterInfo kInfo = {2, 0x0100, "", 0, 0x7FFF};

class EmsFilter final : public ImageFilter {
 public:
  std::unique_ptr<EmsFilter> closed_copy() const {
    auto copy = std::make_unique<EmsFilter>();
    copy->name = name;
    return copy;
  }

  ZERR open(void*) override {
    if (!held_) return ZERR_NOT_FOUND;  // nothing was ever created here
    rewind();
    return 0;
  }
  ZERR close(void*) override { return 0; }
  ZERR create(void*) override {
    bytes_.clear();
    strip_ends_.clear();
    held_ = true;
    rewind();
    return 0;
  }
  ZERR remove(void*) override {
    bytes_.clear();
    strip_ends_.clear();
    held_ = false;
    return 0;
  }

  DWORD retrieve(void*, uint8_t* buffer, DWORD count, ZERR* status) override {
    const bool last = strip_ >= strip_ends_.size();
    const size_t end = last ? bytes_.size() : strip_ends_[strip_];
    const size_t n = std::min<size_t>(count, end - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (position_ == end) {
      *status = last ? STG_END_OF_IMAGE : STG_END_OF_STRIP;
      if (!last) ++strip_;
    }
    return static_cast<DWORD>(n);
  }

  DWORD store(void*, const uint8_t* buffer, DWORD count, ZERR* status) override {
    bytes_.insert(bytes_.end(), buffer, buffer + count);
    if (*status == STG_END_OF_STRIP) strip_ends_.push_back(bytes_.size());
    *status = 0;
    return count;
  }

  // Only the start of the image can be sought: the bytes are one stream.
  DWORD seek(void*, DWORD, DWORD position, ZERR* status) override {
    if (position != 0) {
      *status = kBadPosition;
      return 0;
    }
    rewind();
    return 0;
  }

 private:
  void rewind() {
    position_ = 0;
    strip_ = 0;
  }

  bool held_ = false;
  std::vector<uint8_t> bytes_;
  std::vector<size_t> strip_ends_;
  size_t position_ = 0;
  size_t strip_ = 0;
};

}  // namespace
}  // namespace zflt::ems

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::ems::EmsFilter>(zflt::ems::kInfo, data, message, wParam, lParam, status);
}
