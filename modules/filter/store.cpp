// The page's road through the frame's attribute store: taken from the
// store's current image store as a private in-memory copy, and handed back
// filtered as the store's new current page.

#include "instance.h"
#include "zpm_store_page.h"

namespace flt {
namespace {

constexpr char kValue[] = "Attribute.Value";
constexpr BOOL kFront = 1;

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
  zpm::StoreRef bag;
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
  ZAS_GetSettingDword(store, "Filter.SaveImage", kValue, &cached);  // read again when the page goes back
  if (ZERR s = zpm::copy_into(page, self.hID)) return s;
  return read_switches(self, store, bag.get());
}

ZERR update_store(FltInstance& self, ZASStore store) {
  return zpm::give_page_to_store(store, self.hID, "Filter.SaveImage", "Filter.time", self.dwFilterTime);
}

}  // namespace flt
