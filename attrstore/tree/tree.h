#pragma once
// What the image-tree utilities share: the names of the tree's values, a
// held reference, and the moves on bags.

#include "zas.h"

namespace zas::tree {

constexpr const char* kCurrent = "Current.ImageStore";
constexpr const char* kPersistent = "Current.Persistent_ImageStore";
constexpr const char* kSaved = "Current.Saved_ImageStore";
constexpr const char* kValue = "Attribute.Value";
constexpr const char* kFront = "Attribute.Front_Side";
constexpr const char* kBack = "Attribute.Back_Side";
constexpr const char* kUiBag = "ui.bag";
constexpr const char* kDefaultsBag = "defaults.bag";
constexpr const char* kDuplex = "scan_duplex";
constexpr const char* kImage = "Image";
constexpr const char* kImageCached = "Attribute.Image_Cached";

constexpr ZERR kOneSideOnly = -31;  // "Expanded memory manager not found"

// One reference on a store, released when it goes.
class Ref {
 public:
  Ref() = default;
  explicit Ref(ZASStore store) : store_(store) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  ZASStore get() const { return store_; }
  ZASStore* out() {
    reset();
    return &store_;
  }
  ZASStore release() {
    ZASStore s = store_;
    store_ = 0;
    return s;
  }
  void reset() {
    if (store_ != 0) ZAS_Release(store_);
    store_ = 0;
  }

 private:
  ZASStore store_ = 0;
};

// The store under (group, attribute) of `from` or its ancestors: the lookup
// result, with the store in `out` for 0 and 1.
ZERR get_store(ZASStore from, const char* group, const char* attribute, Ref& out);

// The same, required to be in `from` itself: any other result is returned.
ZERR own_store(ZASStore from, const char* group, const char* attribute, Ref& out);

// The root's duplex flag (absent: off).
ZERR duplex(ZASStore root, bool* on);

// Whether the root's current bag is its front bag.
ZERR current_is_front(ZASStore root, bool* front);

// The attribute a side's bags are kept under.
ZERR side_attribute(ZASStore root, bool currentSide, const char** attribute);

// Points the root at `bag` for a side under `group`.
ZERR point_root(ZASStore root, const char* group, bool currentSide, ZASStore bag);

// Whether `bag` is `from` or one of its ancestors.
bool on_chain(ZASStore from, ZASStore bag);

// Cuts `bag` out of its parent and destroys it with its chain: -24 when it
// has no parent, -1 when a bag of the chain is still referenced.
ZERR cut_out(ZASStore bag);

// Makes a new bag the child of `holder` under (group, attribute); the new
// bag's own reference goes to the caller in `out`.
ZERR new_child(ZASStore holder, const char* group, const char* attribute, Ref& out);

}  // namespace zas::tree
