// A fresh image tree for a new page: the chains of the last page go, and
// new persistent and current bags take their places.

#include "store/store.h"
#include "tree/tree.h"

namespace zas::tree {
namespace {

// Discards a persistent bag: the root's current pointer of the side whose
// chain hangs below it is pointed at the bag's parent first, so the root
// never names a destroyed bag; then the bag goes with its chain.
ZERR discard(ZASStore root, ZASStore bag) {
  ZASStore parent = 0;
  if (ZERR status = ZAS_GetParent(bag, &parent)) return status;
  if (parent == 0) return ZERR_BAD_PARAM;
  for (bool currentSide : {true, false}) {
    const char* attribute = nullptr;
    if (ZERR status = side_attribute(root, currentSide, &attribute)) return status;
    Ref current;
    if (ZERR r = get_store(root, kCurrent, attribute, current); r < 0) return r;
    if (current.get() != 0 && on_chain(current.get(), bag)) {
      current.reset();
      if (ZERR status = point_root(root, kCurrent, currentSide, parent)) return status;
      break;
    }
  }
  return cut_out(bag);
}

ZERR reinit(ZASStore root) {
  Ref ui;
  if (ZERR r = own_store(root, kUiBag, kValue, ui)) return r;
  bool on = false;
  if (ZERR status = duplex(root, &on)) return status;

  ZASStore oldFront = 0;
  {
    Ref front;
    ZERR r = get_store(root, kPersistent, kFront, front);
    if (r < 0) return r;
    oldFront = front.get();
    front.reset();
    if (oldFront != 0 && resolve(oldFront) != nullptr) {
      if (ZERR status = discard(root, oldFront)) return status;
    }
  }

  // The persistent bag is the UI bag's child under the attribute of its
  // side; the other attribute names it too.
  Ref p, q;
  if (ZERR status = ZAS_Create(p.out())) return status;
  const char* linked = on ? kFront : kValue;
  const char* plain = on ? kValue : kFront;
  if (ZERR status = ZAS_SetSettingAttrStore(ui.get(), kPersistent, plain, p.get())) return status;
  if (ZERR status = ZAS_SetSettingAttrStoreChild(ui.get(), kPersistent, linked, p.get())) return status;
  if (ZERR status = new_child(p.get(), kCurrent, kValue, q)) return status;

  {
    Ref back;
    ZERR r = get_store(root, kPersistent, kBack, back);
    if (r < 0) return r;
    const ZASStore oldBack = back.get();
    back.reset();
    if (oldBack != 0 && oldBack != oldFront && resolve(oldBack) != nullptr) {
      if (ZERR status = discard(root, oldBack)) return status;
    }
  }

  Ref pb, qb;
  if (on) {
    if (ZERR status = new_child(ui.get(), kPersistent, kBack, pb)) return status;
    if (ZERR status = new_child(pb.get(), kCurrent, kValue, qb)) return status;
  } else if (ZERR status = ZAS_SetSettingAttrStore(ui.get(), kPersistent, kBack, p.get())) {
    return status;
  }

  if (ZERR status = point_root(root, kPersistent, true, p.get())) return status;
  if (on) {
    if (ZERR status = ZAS_SetSettingAttrStore(root, kPersistent, kBack, pb.get())) return status;
  }
  if (ZERR status = point_root(root, kCurrent, true, q.get())) return status;
  if (on) {
    if (ZERR status = ZAS_SetSettingAttrStore(root, kCurrent, kBack, qb.get())) return status;
  }
  return ZERR_OK;
}

}  // namespace
}  // namespace zas::tree

ZERR WINAPI ZAS_UtilReInitImageTree(ZASStore root) {
  if (zas::resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR { return zas::tree::reinit(root); });
}
