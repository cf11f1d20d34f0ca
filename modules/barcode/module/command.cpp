// Command 1: the current image read for barcodes, the results left in the
// settings.

#include <algorithm>
#include <cstring>
#include <memory>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "module/instance.h"
#include "module/reader.h"
#include "stgfilter.h"
#include "zcl/memory.h"

namespace bar {
namespace {

// Reads the current image for barcodes and leaves the results in the instance's settings.
// process_page fetches a bitonal image, fill_request turns the settings into a request in pixels,
// BarReadPage fills in the results and copy_back stores them. A failure on the way leaves the
// settings as they were, except hID, which is replaced as soon as the image is fetched.
constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3
constexpr DWORD kDefaultDpi = 200;

struct RequestBlock {
  // The block comes from ZCLAlloc, so it goes back through ZCLFree, on each early return as well.
  void operator()(BarReadRequest* r) const { ZCLFree(r); }
};
using Request = std::unique_ptr<BarReadRequest, RequestBlock>;

void fill_request(const BarInstance& self, BarReadRequest& r, DWORD xDpi, DWORD yDpi, DWORD imageHeight) {
  r.readEnable = self.bBarReadEnable;
  r.learnEnable = self.bBarLearnEnable;
  r.symbologies = self.uBarType;
  r.length = self.uBarLength;
  r.leastChars = self.uBarMinNumChar;
  r.ratioTwo = self.bBarRatio2To1;
  r.orientations = self.uBarAngle;
  r.perPage = self.uBarPerPageMax;
  r.perLine = self.uBarPerLineMax;
  r.quality = self.uBarQuality;
  r.qualifiers = self.ufBarQualifiers;
  r.narrow = width_in_pixels(self.uBarWidth, xDpi);
  r.height = height_in_pixels(self.uBarHeight, yDpi, imageHeight);
}

void copy_back(BarInstance& self, const BarReadRequest& r, DWORD xDpi, DWORD yDpi, bool learned) {
  self.bBarReadEnable = r.readEnable;
  self.bBarLearnEnable = r.learnEnable;
  self.uBarType = r.symbologies;
  self.uBarLength = r.length;
  self.uBarMinNumChar = r.leastChars;
  self.bBarRatio2To1 = r.ratioTwo;
  self.uBarAngle = r.orientations;
  self.uBarPerPageMax = r.perPage;
  self.uBarPerLineMax = r.perLine;
  self.dwBarReadTime = r.time;
  // Without a pending append the count restarts at 0. With one, the results go after it: 2 texts
  // and 3 finds fill slots 2 to 4 and leave a count of 5.
  if (!self.appendPending) self.uBarNumFound = 0;
  if (self.bBarLearnEnable && learned) {
    self.uBarWidth = width_from_pixels(r.narrow, xDpi);
    self.uBarHeight = height_from_pixels(r.height, yDpi);
  }
  // The results follow any appended texts, while slots remain.
  DWORD slot = std::min<DWORD>(self.uBarNumFound, kSlots);
  for (uint32_t i = 0; i < r.count && slot < kSlots; ++i, ++slot) {
    const BarReadResult& res = r.results[i];
    self.uBarcodeX[slot] = res.column;
    self.uBarcodeY[slot] = res.line;
    self.uBarcodeType[slot] = res.symbology;
    self.uBarcodeAngle[slot] = res.orientation;
    // Stops one byte short of the slot's size, which leaves room for the ending zero.
    const size_t length = strnlen(res.text, kTextBytes - 1);
    std::memcpy(self.szBarcodeText[slot], res.text, length);
    self.szBarcodeText[slot][length] = 0;
  }
  self.uBarNumFound = slot;
  self.appendPending = 0;
}

}  // namespace

ZERR process_page(BarInstance& self) {
  if (self.bBarReadEnable == 0 && self.bBarLearnEnable == 0) return ZERR_OK;
  ZERR status = ZERR_OK;
  Request request(static_cast<BarReadRequest*>(ZCLAlloc(sizeof(BarReadRequest), ZCL_ALLOC_ZEROINIT, &status)));
  if (request == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, kBitonalInMemory);
  // An image of unsuitable depth is no error: the page is passed over and the earlier results
  // stay.
  if (status != ZERR_OK) return status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES ? ZERR_OK : status;
  // Stored before any later return, since the fetch was told to delete its source.
  self.hID = memory;
  DWORD xDpi = GetImageAttr(self.hID, IMGATTR_XRES, &status);
  if (status != ZERR_OK) return status;
  DWORD yDpi = GetImageAttr(self.hID, IMGATTR_YRES, &status);
  if (status != ZERR_OK) return status;
  // Must come before fill_request, which converts widths and heights with these resolutions.
  if (xDpi == 0) xDpi = kDefaultDpi;
  if (yDpi == 0) yDpi = kDefaultDpi;
  DWORD height = 0;
  if (ZERR s = IPLImageGet(image, IPLI_nHeight, 0, &height, sizeof height)) return s;
  fill_request(self, *request, xDpi, yDpi, height);
  // Kept for comparison, because BarReadPage writes into the same request.
  const DWORD narrow = request->narrow, barHeight = request->height, ratio = request->ratioTwo;
  if (ZERR s = BarReadPage(image, *request)) return s;
  // Only values the learn step changed go back into the settings' units.
  const bool learned = request->narrow != narrow || request->height != barHeight || request->ratioTwo != ratio;
  copy_back(self, *request, xDpi, yDpi, learned);
  return ZERR_OK;
}

}  // namespace bar
