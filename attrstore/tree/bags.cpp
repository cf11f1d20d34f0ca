// Bags of the image tree: finding a side's bag, pointing the root at one,
// appending to a chain and switching sides.

#include "store/store.h"
#include "tree/tree.h"

namespace zas::tree {

// Works out which of the root's references serves a page side, and moves those references as
// chains grow or go. Under a group the root can hold three attributes, kValue, kFront and kBack.
// side_attribute picks one on each call from the duplex flag and from whether kValue and kFront
// name the same store under kCurrent; point_root and get_bag build on its answer. A write to the
// root's kCurrent group can therefore change what the next call picks.
ZERR get_store(ZASStore from, const char* group, const char* attribute, Ref& out) {
  return ZAS_GetSettingAttrStore(from, group, attribute, out.out());
}

// An inherited store is dropped too: out stays filled only for ZAS_FOUND, and callers that return
// on any nonzero result stop at an inherited one.
ZERR own_store(ZASStore from, const char* group, const char* attribute, Ref& out) {
  ZERR result = get_store(from, group, attribute, out);
  if (result != ZAS_FOUND) out.reset();
  return result;
}

ZERR duplex(ZASStore root, bool* on) {
  DWORD flag = 0;
  ZERR result = ZAS_GetSettingDword(root, kDuplex, kValue, &flag);
  if (result < 0) return result;
  *on = result != ZAS_NOT_FOUND && flag != 0;
  return ZERR_OK;
}

ZERR current_is_front(ZASStore root, bool* front) {
  Ref current, frontBag;
  ZERR a = get_store(root, kCurrent, kValue, current);
  if (a < 0) return a;
  ZERR b = get_store(root, kCurrent, kFront, frontBag);
  if (b < 0) return b;
  // Two absent bags compare equal below and count as front; one without the other is an error, and
  // front is left unwritten.
  if ((current.get() == 0) != (frontBag.get() == 0)) return kOneSideOnly;
  *front = current.get() == frontBag.get();
  return ZERR_OK;
}

// With duplex on and the back side current, currentSide true gives kBack and false gives kFront;
// with duplex off both give kValue.
ZERR side_attribute(ZASStore root, bool currentSide, const char** attribute) {
  bool on = false;
  if (ZERR status = duplex(root, &on)) return status;
  if (!on) {
    *attribute = kValue;
    return ZERR_OK;
  }
  bool front = false;
  if (ZERR status = current_is_front(root, &front)) return status;
  *attribute = (currentSide ? front : !front) ? kFront : kBack;
  return ZERR_OK;
}

ZERR point_root(ZASStore root, const char* group, bool currentSide, ZASStore bag) {
  const char* attribute = nullptr;
  const char* otherAttribute = nullptr;
  if (ZERR status = side_attribute(root, currentSide, &attribute)) return status;
  // Both attributes are settled before the first write, because writing kValue or kFront under
  // kCurrent changes what side_attribute answers.
  if (ZERR status = side_attribute(root, !currentSide, &otherAttribute)) return status;
  Ref mine, other;
  if (ZERR a = get_store(root, group, attribute, mine); a < 0) return a;
  if (ZERR b = get_store(root, group, otherAttribute, other); b < 0) return b;
  // With duplex off both attributes are kValue, so the lookups agree; with duplex on they agree
  // when the sides share a bag or neither has one. All three attributes then move together.
  if (mine.get() == other.get()) {
    for (const char* a : {kValue, kFront, kBack}) {
      if (ZERR status = ZAS_SetSettingAttrStore(root, group, a, bag)) return status;
    }
    return ZERR_OK;
  }
  if (ZERR status = ZAS_SetSettingAttrStore(root, group, attribute, bag)) return status;
  // kValue names the current side's bag, so it follows only when that side is the one being moved.
  return currentSide ? ZAS_SetSettingAttrStore(root, group, kValue, bag) : ZERR_OK;
}

bool on_chain(ZASStore from, ZASStore bag) {
  for (ZASStore s = from; s != 0;) {
    if (s == bag) return true;
    ZASStore parent = 0;
    // A failed parent lookup ends the walk and counts as not on the chain.
    if (ZAS_GetParent(s, &parent) != ZERR_OK) return false;
    s = parent;
  }
  return false;
}

ZERR cut_out(ZASStore bag) {
  Store* store = resolve(bag);
  if (store == nullptr) return ZERR_BAD_HANDLE;
  Store* parent = store->parent;
  if (parent == nullptr) return ZERR_BAD_PARAM;
  // Every key of the parent that holds the bag goes; the last one takes the
  // bag and its chain with it.
  for (auto it = parent->values.begin(); it != parent->values.end();) {
    Value& value = it->second;
    if (value.type != ZAS_TYPE_ATTRIBUTESTORE || value.word() != bag) {
      ++it;
      continue;
    }
    // The handle is resolved afresh for each matching value, since releasing an earlier one may
    // already have destroyed the bag.
    if (Store* child = resolve(bag)) {
      if (ZERR status = unlink(*parent, value, *child)) return status;
    }
    release_content(*parent, value);
    it = parent->values.erase(it);
  }
  return ZERR_OK;
}

ZERR new_child(ZASStore holder, const char* group, const char* attribute, Ref& out) {
  if (ZERR status = ZAS_Create(out.out())) return status;
  return ZAS_SetSettingAttrStoreChild(holder, group, attribute, out.get());
}

namespace {

ZERR get_bag(ZASStore root, const char* group, BOOL side, ZASStore* bag) {
  if (resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  if (bag == nullptr) return ZERR_BAD_POINTER;
  const char* attribute = nullptr;
  if (ZERR status = side_attribute(root, side != FALSE, &attribute)) return status;
  return ZAS_GetSettingAttrStore(root, group, attribute, bag);
}

}  // namespace
}  // namespace zas::tree

using namespace zas::tree;

ZERR WINAPI ZAS_UtilGetCurrentBag(ZASStore root, BOOL side, ZASStore* bag) {
  return zas::guarded([&]() -> ZERR { return get_bag(root, kCurrent, side, bag); });
}

ZERR WINAPI ZAS_UtilGetPersistentBag(ZASStore root, BOOL side, ZASStore* bag) {
  return zas::guarded([&]() -> ZERR { return get_bag(root, kPersistent, side, bag); });
}

ZERR WINAPI ZAS_UtilAppendNewCurrentBag(ZASStore root, BOOL side, ZASStore* bag) {
  if (zas::resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  if (bag == nullptr) return ZERR_BAD_POINTER;
  return zas::guarded([&]() -> ZERR {
    Ref last;
    ZERR found = ZAS_UtilGetCurrentBag(root, side, last.out());
    if (found != ZAS_FOUND && found != ZAS_FOUND_IN_ANCESTOR) return found;
    Ref next;
    // The new bag is linked below the last one before the root moves: with the root at B, C first
    // becomes B's child, then the root names C.
    if (ZERR status = new_child(last.get(), kCurrent, kValue, next)) return status;
    if (ZERR status = point_root(root, kCurrent, side != FALSE, next.get())) return status;
    *bag = next.release();
    return ZERR_OK;
  });
}

ZERR WINAPI ZAS_UtilIsCurrentFront(ZASStore root, BOOL* front) {
  if (zas::resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  if (front == nullptr) return ZERR_BAD_POINTER;
  return zas::guarded([&]() -> ZERR {
    bool isFront = false;
    if (ZERR status = current_is_front(root, &isFront)) return status;
    *front = isFront ? TRUE : FALSE;
    return ZERR_OK;
  });
}

ZERR WINAPI ZAS_UtilSetSide(ZASStore root, BOOL front) {
  if (zas::resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR {
    bool on = false;
    if (ZERR status = duplex(root, &on)) return status;
    if (!on) return ZERR_OK;
    Ref current, frontBag, backBag;
    if (ZERR r = own_store(root, kCurrent, kValue, current)) return r;
    if (ZERR r = own_store(root, kCurrent, kFront, frontBag)) return r;
    if (ZERR r = own_store(root, kCurrent, kBack, backBag)) return r;
    const ZASStore chosen = front ? frontBag.get() : backBag.get();
    // kFront and kBack keep their bags, so a later call can switch back; a side that is already
    // current causes no write.
    return chosen != current.get() ? ZAS_SetSettingAttrStore(root, kCurrent, kValue, chosen) : ZERR_OK;
  });
}
