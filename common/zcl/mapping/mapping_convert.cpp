// Conversions of points and rectangles between the spaces of a mapping
// context, one step at a time.

#include "mapping/mapping_steps.h"

namespace {

using zcl::MapStep;

// Converts a caller's point or rectangle by one step of the mapping chain, in a 32-bit and a
// 16-bit form. The exports differ only in step, type and form: each fixes a MapStep, and T selects
// the POINT or RECT overload of map_step. Both forms check the context's signature before anything
// else in it is read. The 32-bit form leaves the context alone, while a successful 16-bit call
// also cuts the caller's context.
template <class T>
ZERR convert32(ZCLMapCxt* cxt, T* value, MapStep step) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  if (value == nullptr) return ZERR_NULL_POINTER;
  // The step runs on a local copy, so a failed step leaves the caller's value as it was.
  T v = *value;
  if (const ZERR status = zcl::map_step(*cxt, step, v); status != ZERR_OK) return status;
  *value = v;
  return ZERR_OK;
}

template <class T>
ZERR convert16(ZCLMapCxt* cxt, T* value, MapStep step) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  return zcl::run_cut16(value, [cxt, step](T& v) {
    // The step reads the context before it is cut, so this call still maps with full-width
    // coordinates. The cut copy replaces the caller's context only on success; later calls then
    // see the 16-bit coordinates.
    ZCLMapCxt copy = *cxt;
    const ZERR status = zcl::map_step(copy, step, v);
    if (status == ZERR_OK) {
      zcl::cut16(copy);
      *cxt = copy;
    }
    return status;
  });
}

}  // namespace

ZCLAPI ZERR ZCL32MapLPtToSPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::LToS); }
// Forward, the rotation comes before the normalizing offset; the inverse SRNToS takes the offset
// off first and then turns back.
ZCLAPI ZERR ZCL32MapSPtToSRNPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::SToSRN); }
ZCLAPI ZERR ZCL32MapSRNPtToDPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::SRNToD); }
// Going back divides by the scale numerators, so a zero numerator gives ZERR_DIV_ZERO here, where
// LToS fails on a zero denominator.
ZCLAPI ZERR ZCL32MapSPtToLPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::SToL); }
ZCLAPI ZERR ZCL32MapSRNPtToSPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::SRNToS); }
ZCLAPI ZERR ZCL32MapDPtToSRNPt(ZCLMapCxt* c, POINT* p) { return convert32(c, p, MapStep::DToSRN); }

ZCLAPI ZERR ZCLMapLPtToSPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::LToS); }
ZCLAPI ZERR ZCLMapSPtToSRNPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::SToSRN); }
ZCLAPI ZERR ZCLMapSRNPtToDPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::SRNToD); }
ZCLAPI ZERR ZCLMapSPtToLPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::SToL); }
ZCLAPI ZERR ZCLMapSRNPtToSPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::SRNToS); }
ZCLAPI ZERR ZCLMapDPtToSRNPt(ZCLMapCxt* c, POINT* p) { return convert16(c, p, MapStep::DToSRN); }

// Rectangles also pass through ordered() in the scaling and display offset steps, which points
// have no need of.
ZCLAPI ZERR ZCL32MapLRectToSRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::LToS); }
ZCLAPI ZERR ZCL32MapSRectToSRNRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::SToSRN); }
ZCLAPI ZERR ZCL32MapSRNRectToDRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::SRNToD); }
ZCLAPI ZERR ZCL32MapDRectToSRNRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::DToSRN); }
ZCLAPI ZERR ZCL32MapSRNRectToSRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::SRNToS); }
ZCLAPI ZERR ZCL32MapSRectToLRect(ZCLMapCxt* c, RECT* r) { return convert32(c, r, MapStep::SToL); }

ZCLAPI ZERR ZCLMapLRectToSRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::LToS); }
ZCLAPI ZERR ZCLMapSRectToSRNRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::SToSRN); }
ZCLAPI ZERR ZCLMapSRNRectToDRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::SRNToD); }
ZCLAPI ZERR ZCLMapDRectToSRNRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::DToSRN); }
ZCLAPI ZERR ZCLMapSRNRectToSRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::SRNToS); }
ZCLAPI ZERR ZCLMapSRectToLRect(ZCLMapCxt* c, RECT* r) { return convert16(c, r, MapStep::SToL); }
