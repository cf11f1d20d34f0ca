// Stores in a tree: references, links between parents and children, and
// destruction.

#include "store/store.h"

#include <memory>

#include "filterhub.h"

namespace zas {

// Gives null unless the token is registered as a store and the signature is intact; destroy clears
// the signature.
Store* resolve(ZASStore token) {
  auto* store = zwin::resolve<Store>(token, ZWIN_KIND_ZASSTORE);
  return store != nullptr && store->signature == Store::kSignature ? store : nullptr;
}

Store* create() {
  auto store = std::make_unique<Store>();
  store->token = zwin_handle_register(ZWIN_KIND_ZASSTORE, store.get());
  // The unique_ptr still owns the store here and frees it.
  if (store->token == 0) return nullptr;
  // From now on the store is owned through its token until destroy takes it back.
  return store.release();
}

// Every store's count includes those of its linked descendants: one reference on a parent and two
// on its child make the parent's count 3. A negative count takes references away.
void add_refs(Store& store, int32_t count) {
  for (Store* s = &store; s != nullptr; s = s->parent) s->refs += count;
}

namespace {

Store& top_of(Store& store) {
  Store* s = &store;
  while (s->parent != nullptr) s = s->parent;
  return *s;
}

// A store counts as its own ancestor here, so linking it to itself is also refused as a loop.
bool is_ancestor_or_self(const Store& candidate, const Store& store) {
  for (const Store* s = &store; s != nullptr; s = s->parent) {
    if (s == &candidate) return true;
  }
  return false;
}

}  // namespace

// Refuses a store without references, so a child cannot give back one that belongs to its parent.
// With one reference each on parent and child the counts are 2 and 1; releasing the child leaves 1
// and 0 and destroys nothing.
ZERR release(Store& store) {
  if (store.refs <= 0) return ZERR_BAD_PARAM;
  add_refs(store, -1);
  // References of a child count for its ancestors, so only the top of the
  // tree decides; children go with it.
  Store& top = top_of(store);
  return top.refs <= 0 ? destroy(top) : ZERR_OK;
}

void detach(Store& child) {
  if (child.parent == nullptr) return;
  // Takes the child's share out of all former ancestors, which must happen while the parent
  // pointer still leads to them.
  add_refs(*child.parent, -child.refs);
  child.parent = nullptr;
}

// Makes child part of parent's tree and adds its references there.
ZERR link(Store& parent, Store& child) {
  // Its references are already counted; adding them again would keep the tree from ever reaching
  // zero.
  if (child.parent == &parent) return ZERR_OK;
  // A loop would make every walk along the parent pointers endless.
  if (is_ancestor_or_self(child, parent)) return kLoop;
  detach(child);
  child.parent = &parent;
  add_refs(parent, child.refs);
  return ZERR_OK;
}

// Destroys the child only if this value is the last in the holder to hold it; a store that is not
// the holder's child is left alone with ZERR_OK.
ZERR unlink(Store& holder, const Value& value, Store& child) {
  if (child.parent != &holder || held_elsewhere(holder, &value, child.token)) return ZERR_OK;
  if (child.refs != 0) return ZERR_GENERAL;
  return destroy(child);
}

bool held_elsewhere(const Store& holder, const Value* except, ZASStore token) {
  for (const auto& [key, value] : holder.values) {
    // The excepted value is told apart by address, as another key may hold the very same token.
    if (&value != except && value.type == ZAS_TYPE_ATTRIBUTESTORE && value.word() == token) return true;
  }
  return false;
}

// Children go first, recursively, and a child with references stops the destruction before this
// store's own content is released. On ZERR_OK the reference passed in is dead.
ZERR destroy(Store& store) {
  for (auto& [key, value] : store.values) {
    if (value.type != ZAS_TYPE_ATTRIBUTESTORE) continue;
    Store* child = resolve(value.word());
    if (child == nullptr || child->parent != &store) continue;
    if (child->refs != 0) return ZERR_GENERAL;
    if (ZERR status = destroy(*child)) return status;
  }
  // The linked children no longer resolve by now, so this mainly deletes owned images and clears
  // the copies.
  for (auto& [key, value] : store.values) release_content(store, value);
  store.values.clear();
  store.signature = 0;
  // The token is withdrawn before the memory goes, so it cannot resolve to a freed store.
  zwin_handle_unregister(store.token, ZWIN_KIND_ZASSTORE);
  std::unique_ptr<Store> owned(&store);
  return ZERR_OK;
}

// Leaves type and confidence as they are; the callers overwrite or erase the value next.
void release_content(Store& holder, Value& value) {
  switch (value.type) {
    case ZAS_TYPE_IMAGE:
      if (value.ownsImage && value.word() != 0) delete_image(value.word());
      break;
    case ZAS_TYPE_ATTRIBUTESTORE:
      if (Store* child = resolve(value.word());
          child != nullptr && child->parent == &holder && !held_elsewhere(holder, &value, child->token)) {
        // A child that nothing references goes with its value; one that is
        // still referenced becomes a tree of its own rather than point at a
        // holder that no longer knows it.
        if (child->refs == 0) {
          // If a descendant still has references the child refuses to go and is cut loose instead.
          if (destroy(*child) != ZERR_OK) detach(*child);
        } else {
          detach(*child);
        }
      }
      break;
    default:
      break;
  }
  value.bytes.clear();
  value.bytes.shrink_to_fit();
  value.ownsImage = false;
  value.raw = 0;
  value.size = 0;
}

bool Key::build(LPCSTR group, LPCSTR name) {
  if (group == nullptr || *group == '\0') return false;
  text_.assign(group);
  text_.push_back(kSeparator);
  // A null or empty name selects the attribute "Value", so setters and readers agree on the
  // default.
  text_.append(name != nullptr && *name != '\0' ? name : "Value");
  return true;
}

std::string_view attribute_of(std::string_view key) {
  size_t last = key.rfind(kSeparator);
  return last == std::string_view::npos ? std::string_view() : key.substr(last + 1);
}

// Takes the piece between the last two separators, or from the start when there is only one. A key
// without a separator, or with its only one in front, has no group.
std::string_view group_of(std::string_view key) {
  size_t last = key.rfind(kSeparator);
  if (last == std::string_view::npos || last == 0) return {};
  size_t earlier = key.rfind(kSeparator, last - 1);
  size_t start = earlier == std::string_view::npos ? 0 : earlier + 1;
  return key.substr(start, last - start);
}

// Walks from the store to the top and stops at the first hit, so a store's own value hides one
// under the same key in an ancestor. The result carries the store that holds it.
Found lookup(Store& store, std::string_view key) {
  ZERR result = ZAS_FOUND;
  for (Store* s = &store; s != nullptr; s = s->parent, result = ZAS_FOUND_IN_ANCESTOR) {
    auto it = s->values.find(key);
    if (it != s->values.end()) return {&it->second, s, result};
  }
  return {};
}

namespace {

// The filter dispatcher owns image descriptors; the store deletes those it
// owns and reads their sample layout through it.
void dispatcher_delete(HANDLE image) { DeleteImageDesc(image); }

ZERR dispatcher_layout(HANDLE image, DWORD* bitsPerSample, DWORD* samplesPerPixel) {
  ZERR status = ZERR_OK;
  *bitsPerSample = GetImageAttr(image, 26, &status);  // bits per sample
  // Each query's status is checked on its own, so a failed first one is not covered by the second.
  if (status != ZERR_OK) return status;
  *samplesPerPixel = GetImageAttr(image, 25, &status);  // samples per pixel
  return status;
}

// Image work goes through this table, so it can be replaced without touching the stores.
ImageOps image_ops = {&dispatcher_delete, &dispatcher_layout};

}  // namespace

// Returns the former table so that the caller can put it back.
ImageOps set_image_ops(const ImageOps& ops) {
  ImageOps previous = image_ops;
  image_ops = ops;
  return previous;
}

void delete_image(HANDLE image) {
  // With no destroy function set, the descriptor is simply left alone.
  if (image_ops.destroy != nullptr) image_ops.destroy(image);
}

ZERR image_layout(HANDLE image, DWORD* bitsPerSample, DWORD* samplesPerPixel) {
  if (image_ops.layout == nullptr) return ZERR_NOT_AVAILABLE;
  return image_ops.layout(image, bitsPerSample, samplesPerPixel);
}

}  // namespace zas
