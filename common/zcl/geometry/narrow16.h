#pragma once
// The 16-bit range of the older interface. Its functions run the 32-bit
// operation on a copy and store each result back cut to 16 bits; a stored
// value that differs from the computed one is reported as a multiply
// overflow, while the caller still receives the cut value.

#include "win/types.h"
#include "zerr.h"

namespace zcl {

// Cuts a coordinate to its sign-extended low 16 bits; true when it fitted.
inline bool cut16(LONG& v) {
  const LONG cut = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
  const bool fits = cut == v;
  v = cut;
  return fits;
}

// Cuts an unsigned quantity to its low 16 bits; true when it fitted.
inline bool cut16(UINT& v) {
  const UINT cut = v & 0xFFFFu;
  const bool fits = cut == v;
  v = cut;
  return fits;
}

inline bool cut16(POINT& p) {
  const bool x = cut16(p.x);
  const bool y = cut16(p.y);
  return x && y;
}

inline bool cut16(RECT& r) {
  const bool l = cut16(r.left);
  const bool t = cut16(r.top);
  const bool rr = cut16(r.right);
  const bool b = cut16(r.bottom);
  return l && t && rr && b;
}

// Stores a computed value through the caller's pointer cut to 16 bits.
template <class T>
ZERR store_cut16(T& dest, T computed) {
  const bool fits = cut16(computed);
  dest = computed;
  return fits ? ZERR_OK : ZERR_MUL_OVERFLOW;
}

// Runs a 32-bit operation on a copy of *value and, when it succeeds, stores
// the copy back cut to 16 bits. op(T&) returns a ZERR.
template <class T, class Op>
ZERR run_cut16(T* value, Op&& op) {
  if (value == nullptr) return ZERR_NULL_POINTER;
  T copy = *value;
  if (const ZERR status = op(copy); status != ZERR_OK) return status;
  return store_cut16(*value, copy);
}

}  // namespace zcl
