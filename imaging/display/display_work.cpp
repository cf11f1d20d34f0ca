// The display cache of an image.

#include "display/display_work.h"

#include <memory>
#include <new>

namespace imglib {

DisplayWork::~DisplayWork() { delete cache_; }

DisplayWork& DisplayWork::operator=(DisplayWork&& other) noexcept {
  // A self-move would otherwise keep a pointer to the cache just deleted.
  if (this != &other) {
    delete cache_;
    cache_ = std::exchange(other.cache_, nullptr);
  }
  return *this;
}

DisplayCache* DisplayWork::get() {
  if (cache_ == nullptr) {
    try {
      // Held by unique_ptr until the band is sized: a failed resize frees it and leaves cache_
      // null for another try.
      auto made = std::make_unique<DisplayCache>();
      made->band.resize(DisplayCache::kBandBytes);
      cache_ = made.release();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return cache_;
}

}  // namespace imglib
