// Scale factors that fit one rectangle into another.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/geometry.h"

namespace {

// Per axis target / source, never above the exact zoom: the ratio
// source / target adjusted upward, turned over.
ZCLScaleFactors fit(const RECT& source, const RECT& target) {
  const auto extent = [](LONG low, LONG high) { return static_cast<UINT>(zcl::wrap_sub(high, low)); };
  // The limit of 255 keeps both terms within a BYTE. A source 1000 wide and a target 300 wide give
  // 10/3, which is stored turned over as 3/10 and scales 1000 to 300.
  const DWORD x = ZCLAdjustRatio(extent(source.left, source.right), extent(target.left, target.right), 255, 1);
  const DWORD y = ZCLAdjustRatio(extent(source.top, source.bottom), extent(target.top, target.bottom), 255, 1);
  return {static_cast<BYTE>(ZCL_RATIO_DEN(x)), static_cast<BYTE>(ZCL_RATIO_NUM(x)),
          static_cast<BYTE>(ZCL_RATIO_DEN(y)), static_cast<BYTE>(ZCL_RATIO_NUM(y))};
}

}  // namespace

ZCLAPI ZERR ZCL32FindFitToRectScaleFactors(const RECT* source, const RECT* target, ZCLScaleFactors* factors) {
  if (source == nullptr || target == nullptr || factors == nullptr) return ZERR_NULL_POINTER;
  *factors = fit(*source, *target);
  return ZERR_OK;
}

ZCLAPI ZERR ZCLFindFitToRectScaleFactors(RECT* source, RECT* target, ZCLScaleFactors* factors) {
  if (source == nullptr || target == nullptr || factors == nullptr) return ZERR_NULL_POINTER;
  *factors = fit(*source, *target);
  // The factors come from the full 32-bit corners, so the cut must follow fit. Both rectangles are
  // cut before either status is looked at, and the factors stay stored even when an overflow is
  // returned; the source's status takes precedence.
  const ZERR source_fit = zcl::store_cut16(*source, *source);
  const ZERR target_fit = zcl::store_cut16(*target, *target);
  return source_fit != ZERR_OK ? source_fit : target_fit;
}
