// DynamicThresholdImage: the gray page of an in-memory destination is taken
// out, a blank bitonal page of its size put in its place, and the method
// named in "dbgthrsh.ini" fills it. The gray page is closed on every road
// once it has left the descriptor.

#include "threshold/dynamic_threshold.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/status.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "threshold/region_stats.h"
#include "zcl/profile.h"

namespace imglib::threshold {
namespace {

constexpr const char* kMethodSection = "Dynamic Theshold Method";
constexpr const char* kCentroidSection = "Local Centroid Method";
constexpr DWORD kRawOrBitmap = 2;  // IMGATTR_MEMKIND: raw or packed-bitmap lines

// An image that is closed when it goes, unless given away.
class HeldImage {
 public:
  explicit HeldImage(HIPLIMAGE image = 0) : image_(image) {}
  HeldImage(const HeldImage&) = delete;
  HeldImage& operator=(const HeldImage&) = delete;
  ~HeldImage() {
    if (image_ != 0) IPLImageClose(image_);
  }
  HIPLIMAGE get() const { return image_; }
  HIPLIMAGE* out() { return &image_; }
  HIPLIMAGE release() { return std::exchange(image_, 0); }

 private:
  HIPLIMAGE image_;
};

ZERR set_attr(ImageDesc d, DWORD id, LPARAM value) {
  ZERR status = 0;
  SetImageAttr(d, id, value, &status);
  return status;
}

ZERR centroid(const IPLImage& gray, IPLImage& bitonal, HIPLSETTINGS settings) {
  CentroidInputs in;
  if (ZERR status = IPLGet(settings, IPLS_uBitonalThreshold, 0, &in.fixed_threshold, sizeof(DWORD))) return status;
  if (ZERR status = IPLGet(settings, IPLS_dwStrokeWidthThr, 0, &in.half_size, sizeof(DWORD))) return status;
  CentroidTuning tuning;
  if (ZERR status = read_tuning(tuning)) return status;
  centroid_threshold(gray, bitonal, in, tuning);
  return ZERR_OK;
}

// The gray page the descriptor holds: 8 bits, 1 sample, every row present.
ZERR gray_page(ImageDesc destination, HIPLIMAGE& handle, IPLImage*& page) {
  if (ZERR status = set_attr(destination, IMGATTR_MEMKIND, kRawOrBitmap)) return status;
  ZERR status = 0;
  handle = static_cast<HIPLIMAGE>(GetImageAttr(destination, IMGATTR_MEMIMAGE, &status));
  if (status != ZERR_OK) return status;
  page = DerefImageHandle(handle, &status);
  if (page == nullptr) return status;
  if (page->uBitsPerSample != 8) return kBadBits;
  if (page->uSamplesPerPixel != 1) return kBadSamples;
  const ImageLines& lines = page->lines;
  if (!lines.exists() || (lines.format() != ZGCOMPPACKDIB && !lines.complete())) return ZERR_NOT_FOUND;
  return ZERR_OK;
}

// A blank raw bitonal page of the gray page's size, held by the descriptor.
ZERR bitonal_page(ImageDesc destination, HIPLIMAGE gray, IPLImage*& page) {
  HeldImage made;
  if (ZERR status = IPLImageOpen(made.out())) return status;
  for (auto [id, value] : {std::pair{IPLI_uSamplesPerPixel, 1u}, {IPLI_uBitsPerSample, 1u}, {IPLI_dwCmpFmt, DWORD{ZGCOMPRAW}}}) {
    if (ZERR status = IPLImageSet(made.get(), id, 0, value, sizeof(DWORD))) return status;
  }
  for (DWORD id : {IPLI_nWidth, IPLI_nHeight}) {
    if (ZERR status = IPLCopy(gray, made.get(), id, 0, sizeof(DWORD))) return status;
  }
  if (ZERR status = IPLImageAllocate(made.get(), IPL_IMAGE_BLANK)) return status;
  // The descriptor takes the image before it is told the kind of lines.
  if (ZERR status = IPLStoragePutImage(destination, made.get())) return status;
  const HIPLIMAGE held = made.release();  // the descriptor's now
  if (ZERR status = set_attr(destination, IMGATTR_SAMPLESPERPIXEL, 1)) return status;
  if (ZERR status = set_attr(destination, IMGATTR_BITSPERSAMPLE, 1)) return status;
  page = DerefImageHandle(held, nullptr);
  return ZERR_OK;
}

}  // namespace

ZERR read_method(std::array<char, kMethodChars>& method) {
  if (ZERR status = ZCLGetProfileString(kMethodSection, "Method", "Centroid", method.data(), kMethodChars, kIniFile)) {
    return status;
  }
  return ZCLSetProfileString(kMethodSection, "Method", method.data(), kIniFile);
}

ZERR read_tuning(CentroidTuning& t) {
  const std::pair<const char*, int*> keys[] = {
      {"LocalAverageWeight", &t.average_weight},       {"LocalStdDevWeight", &t.deviation_weight},
      {"MinLocalStdDeviation", &t.min_deviation},      {"SmallLocalStdDevIntensThresh", &t.flat_threshold},
      {"MinDeltaCMX10", &t.min_delta},                 {"NghdDeltaCMShrinkFactorX10", &t.shrink_factor},
  };
  for (auto& [key, value] : keys) {
    INT read = *value;
    if (ZERR status = ZCLGetProfileInt(kCentroidSection, key, *value, &read, kIniFile)) return status;
    *value = read;
  }
  for (auto& [key, value] : keys) {
    if (ZERR status = ZCLSetProfileInt(kCentroidSection, key, *value, kIniFile)) return status;
  }
  return ZERR_OK;
}

ZERR DynamicThresholdImage(ImageDesc destination, HIPLSETTINGS settings) {
  std::array<char, kMethodChars> method{};
  if (ZERR status = read_method(method)) return status;
  HIPLIMAGE handle = 0;
  IPLImage* gray = nullptr;
  if (ZERR status = gray_page(destination, handle, gray)) return status;
  // From here the page is no longer the descriptor's: it is closed on every
  // road.
  if (ZERR status = set_attr(destination, IMGATTR_MEMIMAGE, 0)) return status;
  const HeldImage gray_held(handle);
  IPLImage* bitonal = nullptr;
  if (ZERR status = bitonal_page(destination, handle, bitonal)) return status;
  if (std::strcmp(method.data(), "Centroid") == 0) return centroid(*gray, *bitonal, settings);
  if (std::strcmp(method.data(), "Segment") == 0) return region_stats_dump(*gray);
  return ZERR_OK;
}

}  // namespace imglib::threshold
