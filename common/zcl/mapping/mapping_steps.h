#pragma once
// The single steps of the mapping chain L <-> S <-> SRN <-> D, shared by the
// context functions, the conversions and the one-call display mapping.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/mapping.h"

namespace zcl {

enum class MapStep { LToS, SToSRN, SRNToD, SToL, SRNToS, DToSRN };

inline bool has_signature(const ZCLMapCxt* cxt) {
  return cxt != nullptr && cxt->dwSignature == ZCL_MAP_SIGNATURE;
}

// Every step checks what it divides or turns by: a context is caller memory,
// and only its signature is known to be ours.
inline ZERR check_step(const ZCLMapCxt& c, MapStep step, int& quarters) {
  switch (step) {
    case MapStep::LToS:
      return zero_denominator(c.sf) ? ZERR_DIV_ZERO : ZERR_OK;
    case MapStep::SToL:
      return zero_numerator(c.sf) ? ZERR_DIV_ZERO : ZERR_OK;
    case MapStep::SToSRN:
    case MapStep::SRNToS:
      quarters = quarter_turns(c.lRotation);
      return quarters < 0 ? ZERR_BAD_ROTATION : ZERR_OK;
    default:
      return ZERR_OK;
  }
}

inline ZERR map_step(const ZCLMapCxt& c, MapStep step, POINT& p) {
  int quarters = 0;
  if (const ZERR status = check_step(c, step, quarters); status != ZERR_OK) return status;
  switch (step) {
    case MapStep::LToS: p = scale_point(p, c.sf); break;
    case MapStep::SToL: p = unscale_point(p, c.sf); break;
    case MapStep::SToSRN: p = offset_point(rotate_point(p, quarters), c.ptNormOffset); break;
    case MapStep::SRNToS: p = unrotate_point(offset_point(p, negated(c.ptNormOffset)), quarters); break;
    case MapStep::SRNToD: p = offset_point(p, c.ptDispOffset); break;
    case MapStep::DToSRN: p = offset_point(p, negated(c.ptDispOffset)); break;
  }
  return ZERR_OK;
}

inline ZERR map_step(const ZCLMapCxt& c, MapStep step, RECT& r) {
  int quarters = 0;
  if (const ZERR status = check_step(c, step, quarters); status != ZERR_OK) return status;
  switch (step) {
    case MapStep::LToS: r = ordered(scale_rect(r, c.sf)); break;
    case MapStep::SToL: r = ordered(unscale_rect(r, c.sf)); break;
    case MapStep::SToSRN: r = offset_rect(rotate_rect(r, quarters), c.ptNormOffset); break;
    case MapStep::SRNToS: r = unrotate_rect(offset_rect(r, negated(c.ptNormOffset)), quarters); break;
    case MapStep::SRNToD: r = ordered(offset_rect(r, c.ptDispOffset)); break;
    case MapStep::DToSRN: r = ordered(offset_rect(r, negated(c.ptDispOffset))); break;
  }
  return ZERR_OK;
}

// Sets a context (whose signature the caller has checked) from parameters;
// on failure the context is unchanged.
ZERR set_map_params(ZCLMapCxt& cxt, const ZCLMapParams& params);

// The 16-bit interface's view of a context and a parameter record: every
// coordinate cut to 16 bits (the scale factors word and the angles are no
// coordinates and stay as they are).
void cut16(ZCLMapParams& params);
void cut16(ZCLMapCxt& cxt);

}  // namespace zcl
