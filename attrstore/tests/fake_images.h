#pragma once
// Image descriptors as the store sees them through its seam to the filter
// dispatcher: a fake dispatcher that records deletions and knows the sample
// layout of the images a test names, installed for one test.

#include <map>
#include <utility>
#include <vector>

#include "store/store.h"

namespace zastest {

class FakeImages {
 public:
  FakeImages() {
    current_ = this;
    previous_ = zas::set_image_ops({&destroy, &layout});
  }
  ~FakeImages() {
    zas::set_image_ops(previous_);
    current_ = nullptr;
  }
  // An image of that many bits per sample and samples per pixel.
  void define(HANDLE image, DWORD bits, DWORD samples) { layouts_[image] = {bits, samples}; }
  const std::vector<HANDLE>& deleted() const { return deleted_; }
  void forget() { deleted_.clear(); }

 private:
  static void destroy(HANDLE image) { current_->deleted_.push_back(image); }
  static ZERR layout(HANDLE image, DWORD* bits, DWORD* samples) {
    auto it = current_->layouts_.find(image);
    if (it == current_->layouts_.end()) return ZERR_BAD_HANDLE;
    *bits = it->second.first;
    *samples = it->second.second;
    return ZERR_OK;
  }

  static inline FakeImages* current_ = nullptr;
  zas::ImageOps previous_{};
  std::vector<HANDLE> deleted_;
  std::map<HANDLE, std::pair<DWORD, DWORD>> layouts_;
};

}  // namespace zastest
