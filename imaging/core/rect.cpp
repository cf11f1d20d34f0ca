// Image rectangles: left, top, right, bottom.

#include <limits>

#include "ipl/image.h"
#include "status.h"

namespace {

// value * numerator / denominator, rounding toward zero, when it fits.
bool scale(LONG& value, BYTE numerator, BYTE denominator) {
  // The 64-bit product cannot wrap; -101 * 1 / 2 gives -50.
  const int64_t result = int64_t{value} * numerator / denominator;
  if (result < std::numeric_limits<LONG>::min() || result > std::numeric_limits<LONG>::max()) return false;
  value = static_cast<LONG>(result);
  return true;
}

}  // namespace

// Takes top before left, unlike the RECT's own field order.
ZEXPORT ZERR WINAPI IPLRectSet(RECT* rect, LONG top, LONG left, LONG right, LONG bottom) {
  if (rect == nullptr) return ZERR_BAD_POINTER;
  *rect = {left, top, right, bottom};
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLRectScale(RECT* rect, ZCLScaleFactors factors) {
  if (rect == nullptr) return ZERR_BAD_POINTER;
  if (factors.xDen == 0 || factors.yDen == 0) return ZERR_DIV_ZERO;
  // Scaled in a copy, so an overflow on any edge leaves the caller's rectangle untouched.
  RECT r = *rect;
  if (!scale(r.left, factors.xNum, factors.xDen) || !scale(r.right, factors.xNum, factors.xDen) ||
      !scale(r.top, factors.yNum, factors.yDen) || !scale(r.bottom, factors.yNum, factors.yDen)) {
    return ZERR_MUL_OVERFLOW;
  }
  *rect = r;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLRectClip(RECT* rect, const RECT* clip) {
  if (rect == nullptr || clip == nullptr) return ZERR_BAD_POINTER;
  // Only right and bottom are trimmed; a start above or left of the clip is refused.
  if (rect->top < clip->top || rect->left < clip->left) return imglib::kBadOutputRect;
  if (rect->right > clip->right) rect->right = clip->right;
  if (rect->bottom > clip->bottom) rect->bottom = clip->bottom;
  // The trim is already stored when an empty result is refused: left 50, right 80 against clip
  // right 40 leaves right at 40.
  return rect->right > rect->left && rect->bottom > rect->top ? ZERR_OK : imglib::kBadOutputRect;
}
