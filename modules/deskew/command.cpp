// Command 1: the page taken from hID as raw bitonal lines, its skew
// measured, and when asked and within range straightened and put back as
// run-transition lines.

#include "correct.h"
#include "detect.h"
#include "filterhub.h"
#include "instance.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "win/time.h"

namespace skw {
namespace {

constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3
constexpr DWORD kKindLines = 2;
constexpr DWORD kKindRuns = 4;

// Measures the page into the results; `pitch` gets P.
ZERR measure(SkwInstance& self, HIPLIMAGE image, int& pitch) {
  self.bSkewDetected = 0;
  self.bSkewLandscape = 0;
  RawPage page;
  if (ZERR status = raw_page(image, page)) return status;
  const DWORD start = timeGetTime();
  const Skew skew = detect(page);
  if (!skew.measured) return ZERR_OK;
  self.dwSkewDetectTime = timeGetTime() - start;
  self.bSkewDetected = skew.detected ? 1 : 0;
  self.bSkewLandscape = skew.landscape ? 1 : 0;
  pitch = skew.pitch;
  return ZERR_OK;
}

// The corrected page back into the descriptor, as run-transition lines.
ZERR put_back(ImageDesc descriptor, HIPLIMAGE image) {
  ZERR status = ZERR_OK;
  SetImageAttr(descriptor, IMGATTR_MEMKIND, kKindLines, &status);
  if (status == ZERR_OK) SetImageAttr(descriptor, IMGATTR_MEMIMAGE, 0, &status);
  if (status == ZERR_OK) SetImageAttr(descriptor, IMGATTR_MEMKIND, kKindRuns, &status);
  // The first kind turned the page's lines raw; it goes back as runs.
  if (status == ZERR_OK) status = IPLImageConvert(image, ZGCOMPREE);
  if (status == ZERR_OK) status = IPLStoragePutImage(descriptor, image);
  return status;
}

// Steps 1 to 6 of a page; the times are summed by the caller.
ZERR process(SkwInstance& self, ImageDesc descriptor, HIPLIMAGE image) {
  self.bSkewDetected = 0;
  self.bSkewCorrected = 0;
  self.dwSkewCorrectTime = 0;
  self.dwSkewDetectTime = 0;
  self.nSkewAngle = 0;
  if (self.bSkewDetect == 0 && self.bSkewCorrect == 0) return ZERR_OK;
  int pitch = 0;
  if (ZERR status = measure(self, image, pitch)) return status;
  if (self.bSkewDetected == 0) return ZERR_OK;
  self.nSkewAngle = pitch;
  const uint32_t tenths = angle_tenths(pitch);
  if (tenths < self.uSkewMinAngle || tenths > self.uSkewMaxAngle) return ZERR_OK;
  if (self.bSkewCorrect == 0) return ZERR_OK;
  self.bSkewCorrected = 1;
  const DWORD start = timeGetTime();
  uint32_t step = 0;
  const ZERR status = correct(image, pitch, self.dwfSkewOptions, self.dwfSkewFill, step);
  self.uSkewPitch = step;
  self.dwSkewCorrectTime = timeGetTime() - start;
  if (status != ZERR_OK) return status;
  return put_back(descriptor, image);
}

}  // namespace

ZERR process_page(SkwInstance& self) {
  if (self.bSkewDetect == 0) return ZERR_OK;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  const ZERR got = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPRAW, kBitonalInMemory);
  if (got == ZERR_BAD_BITS || got == ZERR_BAD_SAMPLES) return ZERR_OK;
  if (got != ZERR_OK) return got;
  self.hID = memory;
  const ZERR status = process(self, memory, image);
  self.dwExecuteTime = self.dwSkewDetectTime + self.dwSkewCorrectTime;
  return status;
}

}  // namespace skw
