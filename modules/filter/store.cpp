// The page's road through the frame's attribute store: taken from the
// store's current image store as a private in-memory copy, and handed back
// filtered as the store's new current page.

#include "filterhub.h"
#include "instance.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace flt {
namespace {

constexpr char kValue[] = "Attribute.Value";
constexpr BOOL kFront = 1;
constexpr DWORD kMemoryFilter = 14;

// A store reference of our own, released on every road.
class Bag {
 public:
  Bag() = default;
  Bag(const Bag&) = delete;
  Bag& operator=(const Bag&) = delete;
  ~Bag() {
    if (store_ != 0) ZAS_Release(store_);
  }
  ZASStore get() const { return store_; }
  ZASStore* out() { return &store_; }

 private:
  ZASStore store_ = 0;
};

// A copy of the store's page in a new in-memory descriptor (FltCopyToMemory).
// Nothing is left behind when the copy fails.
ZERR copy_to_memory(ImageDesc source, ImageDesc* copy) {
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

// The module's switches from the current image store (steps 7 and 8).
ZERR read_switches(FltInstance& self, ZASStore store, ZASStore bag) {
  self.bEnable = 0;
  DWORD preset = 0;
  ZERR status = ZAS_GetSettingDword(bag, "preset_table_mode", kValue, &preset);
  if (status < 0) return status;
  if (preset != 0) {
    status = ZAS_SetSettingDword(store, "Filter.enable", kValue, 1);
    if (status < 0) return status;
  }
  status = ZAS_GetSettingDword(bag, "Filter.enable", kValue, reinterpret_cast<DWORD*>(&self.bEnable));
  if (status < 0) return status;
  self.dwfFilterAlgorithm = 0;
  status = ZAS_GetSettingDword(bag, "Filter.algorithm", kValue, &self.dwfFilterAlgorithm);
  return status < 0 ? status : ZERR_OK;
}

}  // namespace

ZERR read_store(FltInstance& self, ZASStore store) {
  if (store == 0) return ZERR_BAD_POINTER;
  Bag bag;
  ZERR status = ZAS_UtilGetCurrentBag(store, kFront, bag.out());
  if (status < 0) return status;
  ImageDesc page = 0;
  status = ZAS_GetSettingImage(bag.get(), "Image", kValue, &page);
  if (status < 0) return status;
  if (status == 2) {  // no page: nothing to filter
    self.bEnable = 0;
    return status;
  }
  DWORD cached = 0;
  ZAS_GetSettingDword(store, "Filter.SaveImage", kValue, &cached);  // only read again when handing back
  ImageDesc copy = 0;
  if (ZERR s = copy_to_memory(page, &copy)) return s;
  if (self.hID != 0) {
    if (ZERR s = DeleteImageDesc(self.hID)) {
      DeleteImageDesc(copy);
      return s;
    }
  }
  self.hID = copy;
  return read_switches(self, store, bag.get());
}

ZERR update_store(FltInstance& self, ZASStore store) {
  DWORD cached = 0;
  ZERR status = ZAS_GetSettingDword(store, "Filter.SaveImage", kValue, &cached);
  if (status < 0) return status;
  status = ZAS_UtilUpdateStoredImages(store, self.hID, cached);
  if (status < 0) return status;  // refused: the page stays in hID
  self.hID = 0;
  Bag bag;
  status = ZAS_UtilGetCurrentBag(store, kFront, bag.out());
  if (status < 0) return status;
  status = ZAS_SetSettingDword(bag.get(), "Filter.time", kValue, self.dwFilterTime);
  return status < 0 ? status : ZERR_OK;
}

}  // namespace flt
