// Command 1: the page taken from hID as run-transition lines and the patch
// code looked for at the offset, in pixels of the page's resolution.

#include "filterhub.h"
#include "instance.h"
#include "ipl/cleanup.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace pat {
namespace {

constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3
constexpr ZERR kInvalidDpi = -67;                                            // "Invalid DPI"

}  // namespace

ZERR detect(PatInstance& self) {
  const bool imposed = self.codeImposed != 0;
  self.codeImposed = 0;
  // An imposed code stands for this page; the results stay as they are.
  if (self.bEnable == 0 || (imposed && self.uPatchCodeAppend != 0)) return ZERR_OK;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  if (ZERR status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, kBitonalInMemory)) {
    return status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES ? ZERR_OK : status;
  }
  self.hID = memory;
  ZERR status = ZERR_OK;
  const DWORD dpi = GetImageAttr(self.hID, IMGATTR_XRES, &status);
  if (status != ZERR_OK) return status;
  if (dpi == 0) return kInvalidDpi;
  const DWORD column = static_cast<DWORD>(uint64_t{dpi} * self.uPatchXOffset / 100);
  return IPLPatchDetect(image, column, &self.bPatchFound, &self.uPatchCode, &self.dwPatchDetectTime);
}

}  // namespace pat
