// Scaling of rectangles, points and single values by numerator/denominator
// pairs, and the inverse.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/geometry.h"

namespace {

// Applies a conversion that needs a non-zero divisor on both axes.
template <class T, class Convert>
ZERR convert(T* value, bool zero_divisor, Convert convert_value) {
  if (value == nullptr) return ZERR_NULL_POINTER;
  // The conversions divide without a test of their own, so a zero on either axis has to stop here,
  // with the value unchanged.
  if (zero_divisor) return ZERR_DIV_ZERO;
  *value = convert_value(*value);
  return ZERR_OK;
}

// value * mul / div on the low 16 bits and low bytes, at most limit.
constexpr UINT scale_word(UINT value, UINT div, UINT mul, UINT limit) {
  // Just the low byte counts, so a divisor of 256 acts as 0 and yields the limit.
  const UINT d = div & 0xFF;
  if (d == 0) return limit;
  // The product is at most 65535 * 255 and fits 32 bits. For value 100, mul 3, div 2 and limit
  // 120, the quotient 150 is held to 120.
  return std::min((value & 0xFFFF) * (mul & 0xFF) / d, limit);
}

}  // namespace

ZCLAPI ZERR ZCL32ScaleRect(RECT* rect, ZCLScaleFactors f) {
  // Scaling divides by the denominators, so a zero numerator is accepted and collapses that axis
  // to 0.
  return convert(rect, zcl::zero_denominator(f), [f](RECT r) { return zcl::scale_rect(r, f); });
}

ZCLAPI ZERR ZCL32UnscaleRect(RECT* rect, ZCLScaleFactors f) {
  return convert(rect, zcl::zero_numerator(f), [f](RECT r) { return zcl::unscale_rect(r, f); });
}

ZCLAPI ZERR ZCL32ScalePoint(POINT* point, ZCLScaleFactors f) {
  return convert(point, zcl::zero_denominator(f), [f](POINT p) { return zcl::scale_point(p, f); });
}

ZCLAPI ZERR ZCL32UnscalePoint(POINT* point, ZCLScaleFactors f) {
  // The inverse divides by the numerators. It does not undo the upward rounding of scaling: 5 at
  // 1/2 becomes 3, and 3 unscales to 6.
  return convert(point, zcl::zero_numerator(f), [f](POINT p) { return zcl::unscale_point(p, f); });
}

ZCLAPI ZERR ZCLScaleRect(RECT* rect, ZCLScaleFactors f) {
  // A zero denominator returns before anything is stored; a result beyond 16 bits is stored cut
  // and reported as ZERR_MUL_OVERFLOW.
  return zcl::run_cut16(rect, [f](RECT& r) { return ZCL32ScaleRect(&r, f); });
}

ZCLAPI ZERR ZCLUnscaleRect(RECT* rect, ZCLScaleFactors f) {
  return zcl::run_cut16(rect, [f](RECT& r) { return ZCL32UnscaleRect(&r, f); });
}

ZCLAPI ZERR ZCLScalePoint(POINT* point, ZCLScaleFactors f) {
  return zcl::run_cut16(point, [f](POINT& p) { return ZCL32ScalePoint(&p, f); });
}

ZCLAPI ZERR ZCLUnscalePoint(POINT* point, ZCLScaleFactors f) {
  return zcl::run_cut16(point, [f](POINT& p) { return ZCL32UnscalePoint(&p, f); });
}

ZCLAPI UINT ZCL32ScaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit) {
  return scale_word(value, divisor, multiplier, limit);
}

ZCLAPI UINT ZCL32UnscaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit) {
  // Swapping the two terms inverts the ratio, so here a multiplier with a zero low byte returns
  // the limit.
  return scale_word(value, multiplier, divisor, limit);
}

ZCLAPI UINT ZCLScaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit) {
  // The limit is cut before the comparison, so 65536 becomes 0 and forces a result of 0.
  return scale_word(value, divisor, multiplier, limit & 0xFFFF);
}

ZCLAPI UINT ZCLUnscaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit) {
  return scale_word(value, multiplier, divisor, limit & 0xFFFF);
}
