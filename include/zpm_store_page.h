#pragma once
// The page's road through a frame's attribute store, for process modules
// that take the page from the store's current image store and hand the
// processed page back as the store's new current page.

#include "filterhub.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "zas.h"
#include "zpm310.h"

namespace zpm {

// One reference to a store, released when it goes.
class StoreRef {
 public:
  explicit StoreRef(ZASStore store = 0) : store_(store) {}
  StoreRef(const StoreRef&) = delete;
  StoreRef& operator=(const StoreRef&) = delete;
  ~StoreRef() {
    if (store_ != 0) ZAS_Release(store_);
  }
  ZASStore get() const { return store_; }
  ZASStore* out() { return &store_; }

 private:
  ZASStore store_;
};

// The frame's store with a reference of the caller's own; 0 when the frame
// holds none.
inline ZASStore frame_store(void* instance) {
  ZASStore store = 0;
  if (ZPM_DefProcessProc(instance, ZPM_MSG_GET, ZPM_SET_ATTRIBUTE_STORE, 0, reinterpret_cast<DWORD_PTR>(&store),
                         sizeof store) != ZERR_OK) {
    return 0;
  }
  return store;
}

// A copy of a descriptor's image in a new in-memory descriptor, through the
// copy pipeline with a settings object of its own. Nothing is left behind
// when the copy fails.
inline ZERR copy_to_memory(ImageDesc source, ImageDesc* copy) {
  constexpr DWORD kMemoryFilter = 14;
  *copy = 0;
  HIPLSETTINGS settings = 0;
  if (ZERR status = IPLSettingsOpen(&settings)) return status;
  ImageDesc memory = 0;
  ZERR status = IPLStorageCreateDescrip(0, kMemoryFilter, &memory, IPL_STG_BY_ID);
  // Uncoded lines, which the in-memory filter hands out as an image.
  if (status == ZERR_OK) SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPRAW, &status);
  if (status == ZERR_OK) status = IPLImageCopy(source, memory, settings);
  IPLSettingsClose(settings);
  if (status != ZERR_OK) {
    if (memory != 0) DeleteImageDesc(memory);
    return status;
  }
  *copy = memory;
  return ZERR_OK;
}

// A copy of the store's page in `hID`, in place of the descriptor `hID`
// held (deleted). When the copy or the delete fails, `hID` stays and no
// copy is left.
inline ZERR copy_into(ImageDesc page, DWORD& hID) {
  ImageDesc copy = 0;
  if (ZERR status = copy_to_memory(page, &copy)) return status;
  if (hID != 0) {
    if (ZERR status = DeleteImageDesc(hID)) {
      DeleteImageDesc(copy);
      return status;
    }
  }
  hID = copy;
  return ZERR_OK;
}

// Hands the page in `hID` to the store as its new current page, cached as
// the store's DWORD `cached_group` says, and writes `time` as `time_group`
// into the new current image store (front). The store owns the page then
// and `hID` is 0; when the store refuses it, it stays in `hID`. The first
// negative status is returned.
inline ZERR give_page_to_store(ZASStore store, DWORD& hID, const char* cached_group, const char* time_group,
                               DWORD time) {
  constexpr char kValue[] = "Attribute.Value";
  DWORD cached = 0;
  ZERR status = ZAS_GetSettingDword(store, cached_group, kValue, &cached);
  if (status < 0) return status;
  status = ZAS_UtilUpdateStoredImages(store, hID, cached);
  if (status < 0) return status;
  hID = 0;
  StoreRef bag;
  status = ZAS_UtilGetCurrentBag(store, TRUE, bag.out());
  if (status < 0) return status;
  status = ZAS_SetSettingDword(bag.get(), time_group, kValue, time);
  return status < 0 ? status : ZERR_OK;
}

}  // namespace zpm
