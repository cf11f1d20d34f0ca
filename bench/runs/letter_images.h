#pragma once
// A letter page (letter_page.h, which also makes its run-transition image)
// as a Leptonica picture, for benchmarks that time the two side by side.
// Include it only where Leptonica is linked.

#include <leptonica/allheaders.h>

#include <cstring>

#include "letter_page.h"

namespace letter_page {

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
