// Rotation of points and rectangles by quarter turns.

#include "geometry/geometry_ops.h"
#include "geometry/narrow16.h"
#include "zcl/geometry.h"

namespace {

// Turns points and rectangles in place by multiples of 90 degrees. The ZCL32 calls pass a turning
// function to this template, which checks the pointer and angle before writing. The older calls
// run the ZCL32 ones on a copy through run_cut16, so a bad angle leaves the caller's value as it
// was.
template <class T, class Turn>
ZERR turn(T* value, LONG angle, Turn turn_value) {
  if (value == nullptr) return ZERR_NULL_POINTER;
  // An angle of -90 becomes 270 and gives 3; 45 gives -1 and is refused.
  const int quarters = zcl::quarter_turns(angle);
  if (quarters < 0) return ZERR_BAD_ROTATION;
  *value = turn_value(*value, quarters);
  return ZERR_OK;
}

}  // namespace

ZCLAPI ZERR ZCL32RotatePoint(POINT* point, LONG angle) { return turn(point, angle, zcl::rotate_point); }

ZCLAPI ZERR ZCL32UnrotatePoint(POINT* point, LONG angle) { return turn(point, angle, zcl::unrotate_point); }

// The turned corners are put back in order: {0, 0, 10, 20} at 90 degrees becomes {-20, 0, 0, 10}.
ZCLAPI ZERR ZCL32RotateRect(RECT* rect, LONG angle) { return turn(rect, angle, zcl::rotate_rect); }

ZCLAPI ZERR ZCL32UnrotateRect(RECT* rect, LONG angle) { return turn(rect, angle, zcl::unrotate_rect); }

ZCLAPI ZERR ZCLRotatePoint(POINT* point, LONG angle) {
  return zcl::run_cut16(point, [angle](POINT& p) { return ZCL32RotatePoint(&p, angle); });
}

ZCLAPI ZERR ZCLUnrotatePoint(POINT* point, LONG angle) {
  return zcl::run_cut16(point, [angle](POINT& p) { return ZCL32UnrotatePoint(&p, angle); });
}

ZCLAPI ZERR ZCLRotateRect(RECT* rect, LONG angle) {
  return zcl::run_cut16(rect, [angle](RECT& r) { return ZCL32RotateRect(&r, angle); });
}

ZCLAPI ZERR ZCLUnrotateRect(RECT* rect, LONG angle) {
  return zcl::run_cut16(rect, [angle](RECT& r) { return ZCL32UnrotateRect(&r, angle); });
}
