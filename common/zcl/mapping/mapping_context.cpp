// The mapping context: its defaults, its parameters and what follows from
// them (the normalising offset of the turned image and the display offset).

#include "mapping/mapping_steps.h"

namespace zcl {

// Validates a parameter set and derives from it the offsets and image rectangle a mapping context
// holds. The image and then the view are sent through the same two mapping steps, and their
// resulting corners fix the two offsets. ZCLMapInit has to run first, because the other calls that
// take a context refuse one without its signature. The older calls also cut the context's
// coordinates to 16 bits.
ZERR set_map_params(ZCLMapCxt& cxt, const ZCLMapParams& params) {
  if (params.lImageWidth <= 0 || params.lImageHeight <= 0) return ZERR_MAP_BAD_PARAM;
  if (zero_denominator(params.sf)) return ZERR_DIV_ZERO;
  const int quarters = quarter_turns(params.lRotation);
  if (quarters < 0) return ZERR_BAD_ROTATION;

  // Built aside so that the caller's context is never half set. With the
  // checks above no step below can fail.
  ZCLMapCxt next = cxt;
  next.params = params;
  // Stores the angle brought into 0..270, so -90 becomes 270 here while params keeps -90.
  next.lRotation = quarters * 90;
  next.sf = params.sf;
  // map_step receives next, so the factors, the rotation and cleared offsets must be in place
  // before the first call.
  next.ptNormOffset = {};
  next.ptDispOffset = {};

  RECT image = {0, 0, params.lImageWidth, params.lImageHeight};
  map_step(next, MapStep::LToS, image);
  map_step(next, MapStep::SToSRN, image);
  // Moves the turned image's top-left corner to 0, 0: a corner at (-20, 0) gives an offset of (20,
  // 0).
  next.ptNormOffset = negated({image.left, image.top});
  next.rcImage = offset_rect(image, next.ptNormOffset);

  // The view's top-left corner goes to the display origin plus offset.
  RECT view = params.rcView;
  map_step(next, MapStep::LToS, view);
  map_step(next, MapStep::SToSRN, view);
  // With origin 10, offset 5 and a mapped view.left of 40, the x offset is -25.
  next.ptDispOffset = {wrap_sub(wrap_add(params.lDispOffsetX, params.lDispOriginX), view.left),
                       wrap_sub(wrap_add(params.lDispOffsetY, params.lDispOriginY), view.top)};
  cxt = next;
  return ZERR_OK;
}

// Cuts silently, ignoring whether each value fitted; the rotation and scale factors are left
// alone.
void cut16(ZCLMapParams& p) {
  cut16(p.lImageWidth);
  cut16(p.lImageHeight);
  cut16(p.rcView);
  cut16(p.lDispOriginX);
  cut16(p.lDispOriginY);
  cut16(p.lDispOffsetX);
  cut16(p.lDispOffsetY);
}

void cut16(ZCLMapCxt& c) {
  cut16(c.params);
  cut16(c.ptNormOffset);
  cut16(c.ptDispOffset);
  cut16(c.rcImage);
  for (POINT& p : c.ptScratch) cut16(p);
}

}  // namespace zcl

ZCLAPI DWORD ZCLMapCxtSize(void) { return sizeof(ZCLMapCxt); }

ZCLAPI ZERR ZCLMapInit(ZCLMapCxt* cxt) {
  if (cxt == nullptr) return ZERR_MAP_BAD_HANDLE;
  ZCLMapCxt fresh{};
  fresh.dwSignature = ZCL_MAP_SIGNATURE;
  const ZCLMapParams defaults = {1, 1, {0, 0, 1, 1}, {1, 1, 1, 1}, 0, 0, 0, 0, 0};
  // The status can be ignored: a 1 by 1 image, factors of 1/1 and no rotation pass each check.
  zcl::set_map_params(fresh, defaults);
  *cxt = fresh;
  return ZERR_OK;
}

ZCLAPI ZERR ZCL32MapSetParams(ZCLMapCxt* cxt, const ZCLMapParams* params) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  if (params == nullptr) return ZERR_NULL_POINTER;
  return zcl::set_map_params(*cxt, *params);
}

ZCLAPI ZERR ZCLMapSetParams(ZCLMapCxt* cxt, ZCLMapParams* params) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  if (params == nullptr) return ZERR_NULL_POINTER;
  ZCLMapCxt copy = *cxt;
  if (const ZERR status = zcl::set_map_params(copy, *params); status != ZERR_OK) return status;
  // The offsets are derived at 32 bits and cut afterwards. A refused set returns earlier, leaving
  // both context and params untouched.
  zcl::cut16(copy);
  *cxt = copy;
  zcl::cut16(*params);
  return ZERR_OK;
}

ZCLAPI ZERR ZCL32MapGetParams(const ZCLMapCxt* cxt, ZCLMapParams* params) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  if (params == nullptr) return ZERR_NULL_POINTER;
  *params = cxt->params;
  return ZERR_OK;
}

ZCLAPI ZERR ZCLMapGetParams(ZCLMapCxt* cxt, ZCLMapParams* params) {
  if (!zcl::has_signature(cxt)) return ZERR_MAP_BAD_HANDLE;
  if (params == nullptr) return ZERR_NULL_POINTER;
  // Reading changes the context itself: its offsets, image rectangle and scratch points are cut
  // too, and later 32-bit calls see the cut values.
  zcl::cut16(*cxt);
  *params = cxt->params;
  return ZERR_OK;
}
