#pragma once
// The arithmetic shared by the geometry exports and the coordinate mapping.
// Coordinates are 32-bit two's-complement values that wrap on overflow, as
// they did on the 32-bit machine; every operation here is written in
// unsigned arithmetic so that the wrap is defined.

#include <algorithm>
#include <cstdint>

#include "win/types.h"
#include "zcl/geometry.h"

namespace zcl {

constexpr LONG wrap_add(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr LONG wrap_sub(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr LONG wrap_neg(LONG a) { return static_cast<LONG>(0u - static_cast<uint32_t>(a)); }
constexpr LONG wrap_mul(LONG a, uint32_t b) { return static_cast<LONG>(static_cast<uint32_t>(a) * b); }

// (v * num + den - 1) / den, truncating toward zero; den in 1..255.
constexpr LONG scale_coord(LONG v, uint32_t num, uint32_t den) {
  return wrap_add(wrap_mul(v, num), static_cast<LONG>(den - 1)) / static_cast<LONG>(den);
}

// v * den / num, truncating toward zero; num in 1..255.
constexpr LONG unscale_coord(LONG v, uint32_t num, uint32_t den) {
  return wrap_mul(v, den) / static_cast<LONG>(num);
}

// b * (a / b) with truncating division; a when b is 0.
constexpr LONG round_down(LONG a, LONG b) {
  if (b == 0) return a;
  // 64 bits keep INT_MIN / -1 defined; the product's magnitude never exceeds |a|.
  return static_cast<LONG>(static_cast<int64_t>(a) / b * b);
}
// round_down, plus b when that fell below a.
constexpr LONG round_up(LONG a, LONG b) {
  const LONG down = round_down(a, b);
  return down < a ? wrap_add(down, b) : down;
}

constexpr bool zero_denominator(ZCLScaleFactors f) { return f.xDen == 0 || f.yDen == 0; }
constexpr bool zero_numerator(ZCLScaleFactors f) { return f.xNum == 0 || f.yNum == 0; }

// Callers check the factors first (zero_denominator / zero_numerator).
constexpr POINT scale_point(POINT p, ZCLScaleFactors f) {
  return {scale_coord(p.x, f.xNum, f.xDen), scale_coord(p.y, f.yNum, f.yDen)};
}
constexpr POINT unscale_point(POINT p, ZCLScaleFactors f) {
  return {unscale_coord(p.x, f.xNum, f.xDen), unscale_coord(p.y, f.yNum, f.yDen)};
}

// The extent is scaled on its own and added to the scaled first corner, so
// that abutting rectangles stay abutting at every scale.
constexpr RECT scale_rect(RECT r, ZCLScaleFactors f) {
  const LONG left = scale_coord(r.left, f.xNum, f.xDen);
  const LONG top = scale_coord(r.top, f.yNum, f.yDen);
  return {left, top, wrap_add(left, scale_coord(wrap_sub(r.right, r.left), f.xNum, f.xDen)),
          wrap_add(top, scale_coord(wrap_sub(r.bottom, r.top), f.yNum, f.yDen))};
}
constexpr RECT unscale_rect(RECT r, ZCLScaleFactors f) {
  const LONG left = unscale_coord(r.left, f.xNum, f.xDen);
  const LONG top = unscale_coord(r.top, f.yNum, f.yDen);
  return {left, top, wrap_add(left, unscale_coord(wrap_sub(r.right, r.left), f.xNum, f.xDen)),
          wrap_add(top, unscale_coord(wrap_sub(r.bottom, r.top), f.yNum, f.yDen))};
}

// Quarter turns (0..3) of an angle in degrees, or -1 when the angle is not a
// multiple of 90 once brought into 0..359.
constexpr int quarter_turns(LONG angle) {
  const LONG a = angle % 360 < 0 ? angle % 360 + 360 : angle % 360;
  return a % 90 == 0 ? static_cast<int>(a / 90) : -1;
}

// Turns a point by quarter turns (0..3): 1 is (x, y) -> (-y, x).
constexpr POINT rotate_point(POINT p, int quarters) {
  switch (quarters & 3) {
    case 1: return {wrap_neg(p.y), p.x};
    case 2: return {wrap_neg(p.x), wrap_neg(p.y)};
    case 3: return {p.y, wrap_neg(p.x)};
    default: return p;
  }
}
constexpr POINT unrotate_point(POINT p, int quarters) { return rotate_point(p, 4 - (quarters & 3)); }

constexpr RECT ordered(RECT r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

constexpr RECT rect_of_corners(POINT a, POINT b) { return ordered({a.x, a.y, b.x, b.y}); }

constexpr RECT rotate_rect(RECT r, int quarters) {
  return rect_of_corners(rotate_point({r.left, r.top}, quarters),
                         rotate_point({r.right, r.bottom}, quarters));
}
constexpr RECT unrotate_rect(RECT r, int quarters) {
  return rect_of_corners(unrotate_point({r.left, r.top}, quarters),
                         unrotate_point({r.right, r.bottom}, quarters));
}

constexpr POINT offset_point(POINT p, POINT d) { return {wrap_add(p.x, d.x), wrap_add(p.y, d.y)}; }
constexpr RECT offset_rect(RECT r, POINT d) {
  return {wrap_add(r.left, d.x), wrap_add(r.top, d.y), wrap_add(r.right, d.x), wrap_add(r.bottom, d.y)};
}
constexpr POINT negated(POINT p) { return {wrap_neg(p.x), wrap_neg(p.y)}; }

}  // namespace zcl
