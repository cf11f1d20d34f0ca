// One-call mapping of a rectangle between image and display coordinates for
// a view of the whole image, as the view control uses it.

#include <array>

#include "mapping/mapping_steps.h"

namespace {

using zcl::MapStep;

// Maps a rectangle through all three steps of the chain in one call, without a context from the
// caller. Each export picks a direction by its step list and a width by map32 or map16, and both
// end in map_whole_view. That function builds a temporary context covering the image from (0, 0)
// to (width, height) and feeds each step's result into the next. No state outlives the call.
constexpr std::array<MapStep, 3> kToDisplay = {MapStep::LToS, MapStep::SToSRN, MapStep::SRNToD};
// The inverse steps in reverse order: the last step to the display has to be undone first.
constexpr std::array<MapStep, 3> kToImage = {MapStep::DToSRN, MapStep::SRNToS, MapStep::SToL};

ZERR map_whole_view(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation, LONG offset_x,
                    LONG offset_y, RECT& rect, const std::array<MapStep, 3>& steps) {
  if (factors == nullptr) return ZERR_NULL_POINTER;
  ZCLMapCxt cxt{};
  // set_map_params expects a context whose signature has already been checked, so the local one is
  // signed before the call.
  cxt.dwSignature = ZCL_MAP_SIGNATURE;
  const ZCLMapParams params = {width, height, {0, 0, width, height}, *factors, rotation, 0, 0, offset_x, offset_y};
  if (const ZERR status = zcl::set_map_params(cxt, params); status != ZERR_OK) return status;
  // All steps work on a copy, so a failure in the second or third step does not leave the caller
  // with a half-mapped rectangle.
  RECT r = rect;
  for (const MapStep step : steps)
    if (const ZERR status = zcl::map_step(cxt, step, r); status != ZERR_OK) return status;
  rect = r;
  return ZERR_OK;
}

ZERR map32(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation, LONG offset_x,
           LONG offset_y, RECT* rect, const std::array<MapStep, 3>& steps) {
  // The null test has to come first because the call below dereferences rect to form a reference.
  if (rect == nullptr) return ZERR_NULL_POINTER;
  return map_whole_view(width, height, factors, rotation, offset_x, offset_y, *rect, steps);
}

// The older interface stores the cut rectangle but does not report the cut.
ZERR map16(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation, LONG offset_x,
           LONG offset_y, RECT* rect, const std::array<MapStep, 3>& steps) {
  const ZERR status = zcl::run_cut16(rect, [&](RECT& r) {
    return map_whole_view(width, height, factors, rotation, offset_x, offset_y, r, steps);
  });
  // Other failures still reach the caller. The single-step 16-bit conversions, by contrast, return
  // the status of run_cut16 unchanged.
  return status == ZERR_MUL_OVERFLOW ? ZERR_OK : status;
}

}  // namespace

ZCLAPI ZERR ZCL32LRectToDRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                              LONG dispOffsetX, LONG dispOffsetY, RECT* rect) {
  return map32(width, height, factors, rotation, dispOffsetX, dispOffsetY, rect, kToDisplay);
}

ZCLAPI ZERR ZCL32DRectToLRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                              LONG dispOffsetX, LONG dispOffsetY, RECT* rect) {
  return map32(width, height, factors, rotation, dispOffsetX, dispOffsetY, rect, kToImage);
}

ZCLAPI ZERR ZCLLRectToDRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                            LONG dispOffsetX, LONG dispOffsetY, RECT* rect) {
  return map16(width, height, factors, rotation, dispOffsetX, dispOffsetY, rect, kToDisplay);
}

ZCLAPI ZERR ZCLDRectToLRect(LONG width, LONG height, const ZCLScaleFactors* factors, LONG rotation,
                            LONG dispOffsetX, LONG dispOffsetY, RECT* rect) {
  return map16(width, height, factors, rotation, dispOffsetX, dispOffsetY, rect, kToImage);
}
