// ZEMS32.FLT: the least a storage session needs of the "EMS" filter: a
// filter that is no file filter and keeps the bytes stored into an image, in
// any compression, for the life of its descriptor, strips and all.

#include "filter_kit.h"
#include "filterhub.h"
#include "strip_bytes.h"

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
    bytes_.rewind();
    return 0;
  }
  ZERR close(void*) override { return 0; }
  ZERR create(void*) override {
    bytes_.clear();
    held_ = true;
    return 0;
  }
  ZERR remove(void*) override {
    bytes_.clear();
    held_ = false;
    return 0;
  }

  DWORD retrieve(void*, uint8_t* buffer, DWORD count, ZERR* status) override {
    return bytes_.retrieve(buffer, count, status);
  }

  DWORD store(void*, const uint8_t* buffer, DWORD count, ZERR* status) override {
    bytes_.store(buffer, count, *status);
    *status = 0;
    return count;
  }

  // Only the start of the image can be sought: the bytes are one stream.
  DWORD seek(void*, DWORD, DWORD position, ZERR* status) override {
    if (position != 0) {
      *status = kBadPosition;
      return 0;
    }
    bytes_.rewind();
    return 0;
  }

 private:
  bool held_ = false;
  StripBytes bytes_;
};

}  // namespace
}  // namespace zflt::ems

ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return zflt::storage_proc<zflt::ems::EmsFilter>(zflt::ems::kInfo, data, message, wParam, lParam, status);
}
