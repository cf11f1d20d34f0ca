// The page image of each processing step: every new image gets a bag of its
// own, and an image that is neither cached nor of another sample layout is
// replaced rather than kept.

#include "store/store.h"
#include "tree/tree.h"

namespace zas::tree {
namespace {

// Deletes the current bag's image when the new one takes its place: both
// present, the old one not cached, and the same sample layout.
ZERR drop_replaced(ZASStore bag, ImageDesc image) {
  DWORD cached = 0;
  ZERR r = ZAS_GetSettingDword(bag, kImage, kImageCached, &cached);
  if (r < 0) return r;
  if (r != ZAS_NOT_FOUND && cached != 0) return ZERR_OK;
  ImageDesc old = 0;
  r = ZAS_GetSettingImage(bag, kImage, kValue, &old);
  if (r < 0) return r;
  if (r == ZAS_NOT_FOUND || old == 0 || image == 0 || old == image) return ZERR_OK;
  DWORD oldBits = 0, oldSamples = 0, newBits = 0, newSamples = 0;
  if (ZERR status = image_layout(old, &oldBits, &oldSamples)) return status;
  if (ZERR status = image_layout(image, &newBits, &newSamples)) return status;
  if (oldBits != newBits || oldSamples != newSamples) return ZERR_OK;
  ZAS_DeleteSetting(bag, kImage, kValue);
  ZAS_DeleteSetting(bag, kImage, kImageCached);
  return ZERR_OK;
}

// The image the current bag sees (its own or an earlier bag's), 0 for none.
ZERR seen_image(ZASStore bag, ImageDesc* image) {
  *image = 0;
  const ZERR r = ZAS_GetSettingImage(bag, kImage, kValue, image);
  if (r == ZAS_NOT_FOUND) *image = 0;
  return r < 0 ? r : ZERR_OK;
}

ZERR update(ZASStore root, ImageDesc image, BOOL cached) {
  Ref bag;
  ZERR r = ZAS_UtilGetCurrentBag(root, TRUE, bag.out());
  if (r < 0) return r;
  ImageDesc seen = 0;
  if (r != ZAS_NOT_FOUND) {
    if (ZERR status = seen_image(bag.get(), &seen)) return status;
    if (ZERR status = drop_replaced(bag.get(), image)) return status;
  }
  bag.reset();
  Ref next;
  if (ZERR status = ZAS_UtilAppendNewCurrentBag(root, TRUE, next.out())) return status;
  // A value owns its descriptor: the one an earlier bag holds already is
  // seen by the new bag through its parent, never stored a second time.
  if (image == 0 || image != seen) {
    if (ZERR status = ZAS_SetSettingImage(next.get(), kImage, kValue, image)) return status;
  }
  return ZAS_SetSettingDword(next.get(), kImage, kImageCached, cached ? 1 : 0);
}

}  // namespace
}  // namespace zas::tree

ZERR WINAPI ZAS_UtilUpdateStoredImages(ZASStore root, ImageDesc image, BOOL cached) {
  if (zas::resolve(root) == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR { return zas::tree::update(root, image, cached); });
}
