// Rounding to multiples and rounded division.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/geometry.h"

ZCLAPI LONG ZCL32RoundDown(LONG a, LONG b) { return zcl::round_down(a, b); }

ZCLAPI LONG ZCL32RoundUp(LONG a, LONG b) { return zcl::round_up(a, b); }

ZCLAPI LONG ZCLRoundDown(LONG a, LONG b) {
  LONG result = zcl::round_down(a, b);
  zcl::cut16(result);
  return result;
}

ZCLAPI LONG ZCLRoundUp(LONG a, LONG b) {
  LONG result = zcl::round_up(a, b);
  zcl::cut16(result);
  return result;
}

ZCLAPI UINT ZCLRoundedDivide(UINT a, UINT b, LONG mode) {
  if (b == 0) return 0;
  const UINT quotient = a / b;
  const UINT remainder = a % b;
  if (mode > 0) return quotient + (remainder != 0 ? 1 : 0);
  // Twice the remainder may pass 32 bits when b is large.
  if (mode == 0) return quotient + (2 * static_cast<uint64_t>(remainder) > b ? 1 : 0);
  return quotient;
}
