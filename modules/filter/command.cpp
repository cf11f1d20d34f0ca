// Command 1: the page taken from hID (or from the frame's attribute store)
// as raw bitonal lines, filtered by the algorithm bits, and put back.

#include "filterhub.h"
#include "instance.h"
#include "ipl/filter.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "zpm_store_page.h"

namespace flt {
namespace {

constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3

bool not_bitonal(ZERR status) { return status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES; }

// Step 6: the page could not be taken. A page that is not bitonal is no
// failure; with a store, the module's copy of the store's page goes.
ZERR page_not_taken(FltInstance& self, ZERR status, bool with_store) {
  if (with_store && self.hID != 0) {
    const ZERR deleted = DeleteImageDesc(self.hID);
    self.hID = 0;
    return not_bitonal(status) ? deleted : status;
  }
  return not_bitonal(status) ? ZERR_OK : status;
}

}  // namespace

ZERR process_page(FltInstance& self) {
  zpm::StoreRef store(zpm::frame_store(&self));
  if (store.get() != 0) {
    if (ZERR status = read_store(self, store.get()); status < 0) return status;
  }
  self.dwExecuteTime = 0;
  self.dwFilterTime = 0;
  if (self.bEnable == 0 || self.dwfFilterAlgorithm == 0) return ZERR_OK;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  if (ZERR status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPRAW, kBitonalInMemory)) {
    return page_not_taken(self, status, store.get() != 0);
  }
  self.hID = memory;
  if (ZERR status = IPLFilter(image, self.dwfFilterAlgorithm, &self.dwFilterTime)) return status;
  if (ZERR status = IPLStoragePutImage(self.hID, image)) return status;
  if (store.get() != 0) {
    if (ZERR status = update_store(self, store.get()); status < 0) return status;
  }
  self.dwExecuteTime = self.dwFilterTime;
  return ZERR_OK;
}

}  // namespace flt
