// English (hundredths of an inch) and metric (hundredths of a centimetre)
// fixed-point lengths; one inch is 127/50 of the metric unit.

#include "zcl/units.h"

#include <cstdint>

namespace {

constexpr int64_t kLengthLimit = 1000000;

// q = value * num / den, plus 1 when the remainder exceeds `above`. Negative
// values keep C's truncation toward zero: their remainder is never above.
// 64-bit, so no input can overflow the product.
int64_t scale_rounded(int64_t value, int64_t num, int64_t den, int64_t above) {
  const int64_t product = value * num;
  return product / den + (product % den > above ? 1 : 0);
}

bool within_limit(int64_t value) { return value >= -kLengthLimit && value <= kLengthLimit; }

}  // namespace

ZCLAPI ZERR ZCLConvertENGLISHtoMETRIC(LONG english, LONG* metric) {
  if (metric == nullptr) return ZERR_BAD_POINTER;
  if (!within_limit(english)) return ZERR_BAD_PARAM;
  *metric = static_cast<LONG>(scale_rounded(english, 127, 50, 24));
  return ZERR_OK;
}

ZCLAPI ZERR ZCLConvertMETRICtoENGLISH(LONG metric, LONG* english) {
  if (english == nullptr) return ZERR_BAD_POINTER;
  const int64_t result = scale_rounded(metric, 50, 127, 63);
  if (!within_limit(result)) return ZERR_BAD_PARAM;
  *english = static_cast<LONG>(result);
  return ZERR_OK;
}
