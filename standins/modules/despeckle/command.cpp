// Command 1: the page in hID taken as run-transition lines, its specks up to
// the two sizes removed by the image library, and the count kept.

#include "filterhub.h"
#include "instance.h"
#include "ipl/cleanup.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace dspk {

ZERR process_page(DspkInstance& self) {
  self.uSpecksRemoved = 0;
  self.dwExecuteTime = 0;
  if (self.bEnable == 0 || self.hID == 0) return ZERR_OK;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;
  ZERR status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, kBitonalInMemory);
  // A page with more than one bit a pixel has no specks to remove here.
  if (status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES) return ZERR_OK;
  if (status != ZERR_OK) return status;
  self.hID = memory;
  DWORD removed = 0, candidates = 0, milliseconds = 0;
  status = IPLDespeckle(image, nullptr, 1, 0, static_cast<LONG>(self.uSpeckWidth),
                        static_cast<LONG>(self.uSpeckHeight), 0, nullptr, &removed, &candidates, &milliseconds);
  self.uSpecksRemoved = removed;
  self.dwExecuteTime = milliseconds;
  if (status != ZERR_OK) return status;
  return IPLStoragePutImage(self.hID, image);
}

}  // namespace dspk
