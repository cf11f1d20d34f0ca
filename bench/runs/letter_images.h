#pragma once
// A letter page (letter_page.h) as the image library's run-transition image
// and as a Leptonica picture, for benchmarks that time the two side by side.
// Include it only where Leptonica is linked.

#include <leptonica/allheaders.h>

#include <cstring>
#include <utility>

#include "imglib.h"
#include "letter_page.h"

namespace letter_page {

// A 300-dpi image of the page in run-transition lines; the caller closes it.
inline HIPLIMAGE ree_image(const Page& page) {
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_nWidth, kWidth}, {IPLI_nHeight, kHeight},
                                                {IPLI_nHDpi, 300},     {IPLI_nVDpi, 300},
                                                {IPLI_dwCmpFmt, ZGCOMPRAW}};
  for (auto [id, v] : properties) IPLImageSet(image, id, 0, v, sizeof v);
  IPLImageDataStore(image, page.raw.data(), kPitch, kHeight, IPL_STORE_LAST);
  IPLImageConvert(image, ZGCOMPREE);
  return image;
}

// The page as a 1-bit Leptonica picture; the caller destroys it.
inline PIX* lept_page(const Page& page) {
  PIX* pix = pixCreate(kWidth, kHeight, 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(data + size_t(y) * wpl, page.raw.data() + y * kPitch, kPitch);
  pixEndianByteSwap(pix);  // Leptonica keeps the first pixel in the top bit of a native word
  return pix;
}

}  // namespace letter_page
