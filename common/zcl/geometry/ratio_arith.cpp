// Ratio arithmetic on unsigned 32-bit values: products of ratios, their
// comparison, greatest common divisor and least common multiple.

#include "geometry/narrow16.h"
#include "zcl/geometry.h"

ZCLAPI ZERR ZCL32MultiplyByRatio(UINT a, UINT b, UINT c, UINT* result) {
  if (result == nullptr) return ZERR_NULL_POINTER;
  if (c == 0) return ZERR_DIV_ZERO;
  *result = a * b / c;  // the product wraps at 32 bits
  return ZERR_OK;
}

ZCLAPI ZERR ZCLMultiplyByRatio(UINT a, UINT b, UINT c, UINT* result) {
  return zcl::run_cut16(result, [=](UINT& r) { return ZCL32MultiplyByRatio(a, b, c, &r); });
}

ZCLAPI LONG ZCL32CompareRatio(UINT a, UINT b, UINT c, UINT d) {
  const UINT left = a * d;  // both products wrap at 32 bits
  const UINT right = b * c;
  return left > right ? 1 : left < right ? -1 : 0;
}

ZCLAPI LONG ZCLCompareRatio(UINT a, UINT b, UINT c, UINT d) { return ZCL32CompareRatio(a, b, c, d); }

ZCLAPI UINT ZCLGcd(UINT a, UINT b) {
  while (b != 0) {
    const UINT r = a % b;
    a = b;
    b = r;
  }
  return a;
}

ZCLAPI UINT ZCLLcm(UINT a, UINT b) {
  if (a == 0 || b == 0) return 0;
  return a / ZCLGcd(a, b) * b;
}
