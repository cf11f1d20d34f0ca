// Command 1: the page taken from hID (or from the frame's attribute store),
// its border removed by the path its quality chooses, optionally cropped,
// and put back.

#include "erosion.h"
#include "filterhub.h"
#include "instance.h"
#include "ipl/copy.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "straight_cut.h"
#include "zpm_store_page.h"

namespace bdr {
namespace {

using zpm::StoreRef;

constexpr char kValue[] = "Attribute.Value";
constexpr BOOL kFront = 1;
constexpr DWORD kBitonalInMemory = IPL_STG_DELETE_SOURCE | IPL_STG_BITONAL;  // 3

// The page and the module's values from the store's current image store.
ZERR read_store(BdrInstance& self, ZASStore store) {
  StoreRef bag;
  ZERR status = ZAS_UtilGetCurrentBag(store, kFront, bag.out());
  if (status < 0) return status;
  ImageDesc page = 0;
  status = ZAS_GetSettingImage(bag.get(), "Image", kValue, &page);
  if (status < 0) return status;
  if (ZERR s = zpm::copy_into(page, self.hID)) return s;
  struct Value {
    const char* group;
    DWORD* field;
  };
  const Value values[] = {
      {"BlackBorder.enable", reinterpret_cast<DWORD*>(&self.bEnable)},
      {"BlackBorder.img_crop_enable", reinterpret_cast<DWORD*>(&self.bImageCropEnable)},
      {"BlackBorder.white_noise_gap", &self.uBorderNoiseGap},
      {"BlackBorder.cropped_and_deskewed", reinterpret_cast<DWORD*>(&self.bCroppedAndDeskewed)},
  };
  // Taken as they stand; a value found nowhere leaves the field.
  for (const Value& v : values) {
    status = ZAS_GetSettingDword(bag.get(), v.group, kValue, v.field);
    if (status < 0) return status;
  }
  return ZERR_OK;
}

// The processed page handed to the store, which owns it from then on; the
// module never measures its time.
ZERR update_store(BdrInstance& self, ZASStore store) {
  return zpm::give_page_to_store(store, self.hID, "BlackBorder.SaveImage", "BlackBorder.time", 0);
}

// The removal path of a quality: 21 the straight cut, 0 and 1 the erosion
// in that mode, any other the full-frame test choosing between the straight
// cut and the erosion in mode 2.
ZERR remove_borders(HIPLIMAGE image, Page& page, Gap g, DWORD quality) {
  if (quality == 21) {
    if (ZERR status = straight_cut(page, g)) return status;
    return store(page, image);
  }
  Page turned;
  if (quality <= 1) return erode_borders(image, page, turned, g, static_cast<int>(quality));
  HIPLIMAGE rotated = 0;
  bool frame = false;
  ZERR status = full_frame_test(image, page, g, &rotated, turned, frame);
  if (status == ZERR_OK && frame) {
    turned = Page();
    status = straight_cut(page, g);
    if (status == ZERR_OK) status = store(page, image);
  } else if (status == ZERR_OK) {
    status = erode_borders(image, page, turned, g, 2);
  }
  if (rotated != 0) IPLImageClose(rotated);
  return status;
}

// The processed image into hID, with the descriptor's size from it.
ZERR put_back(BdrInstance& self, HIPLIMAGE image, HIPLIMAGE clipped) {
  const HIPLIMAGE result = clipped != 0 ? clipped : image;
  if (ZERR status = IPLStoragePutImage(self.hID, result)) {
    if (clipped != 0) IPLImageClose(clipped);  // still ours
    return status;
  }
  ImageShape shape;
  if (ZERR status = shape_of(result, shape)) return status;
  ZERR status = ZERR_OK;
  SetImageAttr(self.hID, IMGATTR_WIDTH, shape.width, &status);
  if (status == ZERR_OK) SetImageAttr(self.hID, IMGATTR_HEIGHT, shape.height, &status);
  return status;
}

// Steps 4 to 8 on the page in hID. `ended` tells that the page was not
// taken (not bitonal, or a failure) and the command ends here.
ZERR process_image(BdrInstance& self, bool with_store, bool& ended) {
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  ZERR status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, kBitonalInMemory);
  if (status != ZERR_OK) {
    ended = true;
    if (with_store) {
      // The module's copy of the store's page goes.
      status = DeleteImageDesc(self.hID);
      self.hID = 0;
      return status;
    }
    const bool multi_bit = status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES;
    return multi_bit ? ZERR_OK : status;
  }
  self.hID = memory;
  Page page;
  if (ZERR s = load(image, page)) return s;
  const Gap g = self.uBorderNoiseGap;
  const bool crop = self.bImageCropEnable != 0;
  const IPLClipRect rect = crop ? crop_rect(page, g) : IPLClipRect{};
  if (ZERR s = remove_borders(image, page, g, self.nQualitySetting)) return s;
  // The erosion may have given the image new lines; the handle stays.
  HIPLIMAGE clipped = 0;
  if (crop) {
    if (ZERR s = clip(image, rect, &clipped)) return s;
  }
  return put_back(self, image, clipped);
}

}  // namespace

ZERR process_page(BdrInstance& self) {
  StoreRef store(zpm::frame_store(&self));
  if (store.get() != 0) {
    if (ZERR status = read_store(self, store.get())) return status;
  }
  if (self.bEnable == 0) return ZERR_OK;
  bool ended = false;
  if (ZERR status = process_image(self, store.get() != 0, ended); status != ZERR_OK || ended) return status;
  if (store.get() != 0) {
    if (ZERR status = update_store(self, store.get())) return status;
  }
  return ZERR_OK;
}

}  // namespace bdr
