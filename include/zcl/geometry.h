#pragma once
// ZCL310 geometry: rectangles and points, scaling by small numerator /
// denominator pairs, quarter-turn rotation, rounding to grids and the ratio
// arithmetic that picks scale factors.
//
// Most operations come twice. The ZCL32 functions work on full signed 32-bit
// coordinates. The functions of the same name without "32" keep the 16-bit
// range of the older interface: they run the 32-bit operation on a copy, store
// every result coordinate back as its sign-extended low 16 bits and return
// ZERR_MUL_OVERFLOW when a stored coordinate differs from the computed one
// (the caller's value then holds the cut one). A failing operation changes
// nothing.
//
// Products of 32-bit values wrap as 32-bit machine arithmetic does; overflow
// is not detected. A null rectangle, point or out pointer gives
// ZERR_NULL_POINTER.
//
// Statuses: ZERR_BAD_ROTATION (-31476) "Invalid rotation", ZERR_DIV_ZERO
// (-31484) "Divide by zero", ZERR_MUL_OVERFLOW (-31487) "Multiply overflow",
// ZERR_NULL_POINTER (-31477) "Null pointer".

#include "win/types.h"
#include "zcl/export.h"
#include "zerr.h"

// The scale of an image or display: coordinates are multiplied by the
// numerator and divided by the denominator, per axis.
typedef struct ZCLScaleFactors {
  BYTE xNum;  // x numerator
  BYTE xDen;  // x denominator
  BYTE yNum;  // y numerator
  BYTE yDen;  // y denominator
} ZCLScaleFactors;
static_assert(sizeof(ZCLScaleFactors) == 4, "four bytes, one 32-bit word");

// A ratio packed into 32 bits: numerator in the high word, denominator in
// the low word (the result of ZCLAdjustRatio).
#define ZCL_RATIO_NUM(r) ((WORD)(((DWORD)(r)) >> 16))
#define ZCL_RATIO_DEN(r) ((WORD)(((DWORD)(r)) & 0xFFFF))

// ---------------------------------------------------------------------------
// Rectangles. A rectangle is empty unless left < right and top < bottom.

// The platform's rectangle operations with their Windows behaviour. Return 0
// (ZCLIntersectRect and ZCLIsRectEmpty return the Windows result).
ZCLAPI ZERR ZCLSetRect(RECT* rect, LONG left, LONG top, LONG right, LONG bottom);
ZCLAPI ZERR ZCLCopyRect(RECT* dest, const RECT* src);
// Non-zero when a and b overlap; dest gets the overlap, or all zeros when
// there is none (or a or b is null).
ZCLAPI BOOL ZCLIntersectRect(RECT* dest, const RECT* a, const RECT* b);
ZCLAPI ZERR ZCLOffsetRect(RECT* rect, LONG dx, LONG dy);
// Non-zero when the rectangle is empty or null.
ZCLAPI BOOL ZCLIsRectEmpty(const RECT* rect);

// Stores / copies a rectangle; 0.
ZCLAPI ZERR ZCL32SetRect(RECT* rect, LONG left, LONG top, LONG right, LONG bottom);
ZCLAPI ZERR ZCL32CopyRect(RECT* dest, const RECT* src);
// Adds dx to left and right and dy to top and bottom; 0.
ZCLAPI ZERR ZCL32OffsetRect(RECT* rect, LONG dx, LONG dy);
// result = (max left, max top, min right, min bottom), stored even when
// empty. Returns 1 when the result is not empty, else 0 (also for a null
// pointer, with nothing stored).
ZCLAPI LONG ZCL32IntersectRect(RECT* result, const RECT* a, const RECT* b);
// 1 when the rectangle is empty (or null), else 0.
ZCLAPI LONG ZCL32IsRectEmpty(const RECT* rect);

// Grows the rectangle to the grid: left and top rounded down, right and
// bottom rounded up to multiples of x grid and y grid (ZCL32RoundDown,
// ZCL32RoundUp). Returns the rectangle (null for null). The 16-bit variant
// stores the cut values without a status.
ZCLAPI RECT* ZCLBlowupRect(RECT* rect, LONG xGrid, LONG yGrid);
ZCLAPI RECT* ZCL32BlowupRect(RECT* rect, LONG xGrid, LONG yGrid);

// ---------------------------------------------------------------------------
// Scaling. A zero denominator (numerator when unscaling) on either axis gives
// ZERR_DIV_ZERO and changes nothing. Signed arithmetic, division truncating
// toward zero.

// left' = (left * xNum + xDen - 1) / xDen;
// right' = left' + ((right - left) * xNum + xDen - 1) / xDen; top and bottom
// likewise with the y pair.
ZCLAPI ZERR ZCLScaleRect(RECT* rect, ZCLScaleFactors factors);
ZCLAPI ZERR ZCL32ScaleRect(RECT* rect, ZCLScaleFactors factors);
// left' = left * xDen / xNum; right' = left' + (right - left) * xDen / xNum;
// top and bottom likewise.
ZCLAPI ZERR ZCLUnscaleRect(RECT* rect, ZCLScaleFactors factors);
ZCLAPI ZERR ZCL32UnscaleRect(RECT* rect, ZCLScaleFactors factors);
// x' = (x * xNum + xDen - 1) / xDen, y' likewise.
ZCLAPI ZERR ZCLScalePoint(POINT* point, ZCLScaleFactors factors);
ZCLAPI ZERR ZCL32ScalePoint(POINT* point, ZCLScaleFactors factors);
// x' = x * xDen / xNum, y' likewise.
ZCLAPI ZERR ZCLUnscalePoint(POINT* point, ZCLScaleFactors factors);
ZCLAPI ZERR ZCL32UnscalePoint(POINT* point, ZCLScaleFactors factors);

// (low 16 bits of value) * (low byte of multiplier) / (low byte of divisor),
// unsigned and truncated, at most limit; limit when the divisor byte is 0.
// The 16-bit variant first cuts the limit to 16 bits.
ZCLAPI UINT ZCLScaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit);
ZCLAPI UINT ZCL32ScaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit);
// The inverse: divides by the multiplier byte and multiplies by the divisor
// byte, at most limit; limit when the multiplier byte is 0.
ZCLAPI UINT ZCLUnscaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit);
ZCLAPI UINT ZCL32UnscaleWord(UINT value, UINT divisor, UINT multiplier, UINT limit);

// ---------------------------------------------------------------------------
// Rotation by quarter turns. The angle is any integer number of degrees,
// brought into 0..359 first; anything but 0, 90, 180 and 270 then gives
// ZERR_BAD_ROTATION and leaves the value unchanged.

// 90: (x, y) -> (-y, x); 180: (-x, -y); 270: (y, -x).
ZCLAPI ZERR ZCLRotatePoint(POINT* point, LONG angle);
ZCLAPI ZERR ZCL32RotatePoint(POINT* point, LONG angle);
// The inverse: 90: (x, y) -> (y, -x); 180: (-x, -y); 270: (-y, x).
ZCLAPI ZERR ZCLUnrotatePoint(POINT* point, LONG angle);
ZCLAPI ZERR ZCL32UnrotatePoint(POINT* point, LONG angle);
// Rotate (unrotate) the corners (left, top) and (right, bottom), then store
// them ordered: left <= right, top <= bottom.
ZCLAPI ZERR ZCLRotateRect(RECT* rect, LONG angle);
ZCLAPI ZERR ZCL32RotateRect(RECT* rect, LONG angle);
ZCLAPI ZERR ZCLUnrotateRect(RECT* rect, LONG angle);
ZCLAPI ZERR ZCL32UnrotateRect(RECT* rect, LONG angle);

// ---------------------------------------------------------------------------
// Ratios and rounding.

// *result = a * b / c, unsigned with a 32-bit product; ZERR_DIV_ZERO when c
// is 0. The 16-bit variant stores the low 16 bits and gives
// ZERR_MUL_OVERFLOW when the quotient is above 0xFFFF.
ZCLAPI ZERR ZCLMultiplyByRatio(UINT a, UINT b, UINT c, UINT* result);
ZCLAPI ZERR ZCL32MultiplyByRatio(UINT a, UINT b, UINT c, UINT* result);

// b * (a / b) with signed truncating division (toward zero, so negative
// values move up); a when b is 0. The 16-bit variant returns the result's
// sign-extended low 16 bits.
ZCLAPI LONG ZCLRoundDown(LONG a, LONG b);
ZCLAPI LONG ZCL32RoundDown(LONG a, LONG b);
// b * (a / b), plus b when that is below a; a when b is 0.
ZCLAPI LONG ZCLRoundUp(LONG a, LONG b);
ZCLAPI LONG ZCL32RoundUp(LONG a, LONG b);

// Unsigned a / b. mode > 0 rounds up (adds 1 when there is a remainder),
// mode 0 rounds half up (adds 1 when twice the remainder exceeds b), mode < 0
// truncates. b must not be 0; a zero b gives 0.
ZCLAPI UINT ZCLRoundedDivide(UINT a, UINT b, LONG mode);

// Compares a/b with c/d: 1 when a * d > b * c, -1 when smaller, 0 when
// equal (unsigned 32-bit products).
ZCLAPI LONG ZCLCompareRatio(UINT a, UINT b, UINT c, UINT d);
ZCLAPI LONG ZCL32CompareRatio(UINT a, UINT b, UINT c, UINT d);

// Greatest common divisor (Euclid). Callers pass non-zero values; a zero
// argument gives the other one.
ZCLAPI UINT ZCLGcd(UINT a, UINT b);
// Least common multiple (wraps at 32 bits); 0 when either is 0.
ZCLAPI UINT ZCLLcm(UINT a, UINT b);

// A packed ratio close to numerator/denominator whose terms do not exceed
// limit (taken as at most 65535, the largest term a packed ratio holds):
// - numerator 0: 1/limit (1/1 when the denominator is 0 too);
//   denominator 0: limit/1;
// - both terms within the limit: unchanged;
// - at or above limit/1: limit/1; at or below 1/limit: 1/limit;
// - otherwise the nearest ratio found in steps of 1/10000 (1/1 included);
//   direction > 0 takes only ratios not below the given one, direction < 0
//   only ratios not above it, direction 0 the nearest of either side.
ZCLAPI DWORD ZCLAdjustRatio(UINT numerator, UINT denominator, UINT limit, LONG direction);

// Per axis the factor target extent / source extent with terms at most 255
// that does not exceed the exact one, so that the scaled source fits the
// target: x is ZCLAdjustRatio(source width, target width, 255, +1) with its
// halves swapped into numerator and denominator, y likewise with heights.
// The 32-bit variant returns 0. The 16-bit variant also stores both
// rectangles back cut to 16 bits and gives ZERR_MUL_OVERFLOW when either did
// not fit (the factors are stored either way).
ZCLAPI ZERR ZCLFindFitToRectScaleFactors(RECT* source, RECT* target, ZCLScaleFactors* factors);
ZCLAPI ZERR ZCL32FindFitToRectScaleFactors(const RECT* source, const RECT* target,
                                           ZCLScaleFactors* factors);

// When any of the four terms is 0 or above 32, both axes become
// ZCLAdjustRatio(numerator, denominator, 32, 0); otherwise nothing changes.
// Returns 0.
ZCLAPI ZERR ZCLAdjustScaleFactors(ZCLScaleFactors* factors);

// Snaps every reducing axis (numerator below denominator) to the fast factor
// with the largest key (10000 * n / d) not above the axis's own key. Other
// axes are left alone. Returns 0.
ZCLAPI ZERR ZCLFindFastScaleFactor(ZCLScaleFactors* factors);
