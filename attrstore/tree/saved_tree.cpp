// Setting a chain aside under a bag and bringing it back.

#include "store/store.h"
#include "tree/tree.h"

namespace zas::tree {
namespace {

// The bag on a side's chain whose parent is `anchor`, or 0.
ZERR below_anchor(ZASStore root, ZASStore anchor, bool currentSide, ZASStore* found) {
  *found = 0;
  const char* attribute = nullptr;
  if (ZERR status = side_attribute(root, currentSide, &attribute)) return status;
  Ref current;
  if (ZERR r = get_store(root, kCurrent, attribute, current); r < 0) return r;
  for (Store* s = resolve(current.get()); s != nullptr; s = s->parent) {
    if (s->parent != nullptr && s->parent->token == anchor) {
      *found = s->token;
      break;
    }
  }
  return ZERR_OK;
}

// The last bag of the chain from `first` on, followed through the child
// each bag holds under (Current.ImageStore, Attribute.Value).
ZASStore last_of(ZASStore first) {
  Key key;
  key.build(kCurrent, kValue);
  Store* bag = resolve(first);
  while (bag != nullptr) {
    auto it = bag->values.find(key.view());
    if (it == bag->values.end() || it->second.type != ZAS_TYPE_ATTRIBUTESTORE) break;
    Store* next = resolve(it->second.word());
    if (next == nullptr || next->parent != bag) break;
    bag = next;
  }
  return bag != nullptr ? bag->token : 0;
}

ZERR save(ZASStore root, ZASStore anchor) {
  bool on = false;
  if (ZERR status = duplex(root, &on)) return status;
  ZASStore found = 0;
  bool currentSide = true;
  if (ZERR status = below_anchor(root, anchor, true, &found)) return status;
  if (found == 0 && on) {
    currentSide = false;
    if (ZERR status = below_anchor(root, anchor, false, &found)) return status;
  }
  if (found == 0) return ZERR_OK;

  Ref fresh;
  if (ZERR status = ZAS_Create(fresh.out())) return status;
  if (ZERR status = point_root(root, kCurrent, currentSide, fresh.get())) return status;
  Ref saved;
  ZERR r = own_store(anchor, kSaved, kValue, saved);
  if (r < 0) return r;
  if (r == ZAS_FOUND) {
    // One chain is set aside at a time: the current one goes instead.
    if (ZERR status = cut_out(found)) return status;
  } else if (ZERR status = ZAS_SetSettingAttrStoreChild(anchor, kSaved, kValue, found)) {
    return status;
  }
  return ZAS_SetSettingAttrStoreChild(anchor, kCurrent, kValue, fresh.get());
}

ZERR restore(ZASStore root, ZASStore bag) {
  ZASStore anchor = 0;
  if (ZERR status = ZAS_GetParent(bag, &anchor)) return status;
  if (anchor == 0) return ZERR_BAD_PARAM;
  bool on = false, front = true;
  if (ZERR status = duplex(root, &on)) return status;
  if (on) {
    if (ZERR status = current_is_front(root, &front)) return status;
  }
  Ref saved;
  ZERR r = own_store(anchor, kSaved, kValue, saved);
  if (r < 0) return r;
  // Nothing set aside: the current chain stays rather than go for nothing.
  if (r != ZAS_FOUND) return -149;  // "Invalid state"

  if (ZERR status = cut_out(bag)) return status;
  if (ZERR status = ZAS_SetSettingAttrStoreChild(anchor, kCurrent, kValue, saved.get())) return status;
  if (ZERR status = ZAS_DeleteSetting(anchor, kSaved, kValue)) return status;
  const ZASStore last = last_of(saved.get());
  if (ZERR status = ZAS_SetSettingAttrStore(root, kCurrent, kValue, last)) return status;
  return on ? ZAS_SetSettingAttrStore(root, kCurrent, front ? kFront : kBack, last) : ZERR_OK;
}

}  // namespace
}  // namespace zas::tree

ZERR WINAPI ZAS_UtilSaveCurrentImageTree(ZASStore root, ZASStore anchor) {
  if (zas::resolve(root) == nullptr || zas::resolve(anchor) == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR { return zas::tree::save(root, anchor); });
}

ZERR WINAPI ZAS_UtilRestoreSavedImageTree(ZASStore root, ZASStore bag) {
  if (zas::resolve(root) == nullptr || zas::resolve(bag) == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR { return zas::tree::restore(root, bag); });
}
