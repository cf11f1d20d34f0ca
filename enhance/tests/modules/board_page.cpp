/*
 * Builds a blank white page and hands it out as an in-memory descriptor. make_page() has
 * white_image() fill an image line by line, then creates the descriptor, puts the image into it
 * and sets its size attributes. The first failing step decides the status returned, and the
 * caller's value is written only on success.
 */
#include "board_page.h"

#include <cstdint>
#include <utility>

#include "filterhub.h"
#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/storage.h"
#include "stgfilter.h"

namespace scripted {
namespace {

constexpr DWORD kMemoryFilter = 14;

ZERR set(HIPLIMAGE image, DWORD id, DWORD value) { return IPLImageSet(image, id, 0, value, sizeof value); }

ZERR white_image(const PageShape& shape, HIPLIMAGE* out) {
  HIPLIMAGE image = 0;
  if (ZERR status = IPLImageOpen(&image)) return status;
  ZERR status = set(image, IPLI_dwCmpFmt, ZGCOMPREE);
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_nWidth, shape.width},  {IPLI_nHeight, shape.height}, {IPLI_uBitsPerSample, 1},
      {IPLI_uSamplesPerPixel, 1}, {IPLI_nHDpi, shape.dpi},      {IPLI_nVDpi, shape.dpi},
  };
  for (auto [id, value] : properties) {
    // After a failure the remaining properties are skipped, so the first error is the one kept.
    if (status == ZERR_OK) status = set(image, id, value);
  }
  if (status == ZERR_OK) status = IPLImageAllocate(image, 0);
  // A white line is a record without transitions: its size, then the width
  // four times as the end marks.
  const auto w = static_cast<uint16_t>(shape.width);
  const uint16_t record[] = {10, w, w, w, w};
  for (UINT y = 0; y < shape.height && status == ZERR_OK; ++y) {
    // The first element is the record's size in bytes, five 16-bit words making 10. Only the final
    // line carries IPL_STORE_LAST: for height 32, that is y = 31.
    status = IPLImageDataStore(image, record, record[0], 1, y + 1 == shape.height ? DWORD{IPL_STORE_LAST} : 0);
  }
  if (status != ZERR_OK) {
    IPLImageClose(image);
    return status;
  }
  *out = image;
  return ZERR_OK;
}

}  // namespace

ZERR make_page(const PageShape& shape, DWORD* descriptor) {
  HIPLIMAGE image = 0;
  if (ZERR status = white_image(shape, &image)) return status;
  ImageDesc desc = 0;
  ZERR status = IPLStorageCreateDescrip(0, kMemoryFilter, &desc, IPL_STG_BY_ID);
  if (status != ZERR_OK) {
    IPLImageClose(image);
    return status;
  }
  status = IPLStoragePutImage(desc, image);
  // The image is closed here only if the put failed; after a successful put, later failures delete
  // just the descriptor.
  if (status != ZERR_OK) IPLImageClose(image);
  const std::pair<DWORD, DWORD> attributes[] = {
      {IMGATTR_WIDTH, shape.width}, {IMGATTR_HEIGHT, shape.height},
      {IMGATTR_SAMPLESPERPIXEL, 1}, {IMGATTR_BITSPERSAMPLE, 1},
  };
  for (auto [id, value] : attributes) {
    if (status == ZERR_OK) SetImageAttr(desc, id, value, &status);
  }
  if (status != ZERR_OK) {
    DeleteImageDesc(desc);
    return status;
  }
  *descriptor = desc;
  return ZERR_OK;
}

}  // namespace scripted
