// Spin pairs of measurements that carry their unit (Funit).

#include <cmath>

#include "internal.h"

using namespace zd;

namespace {

// Carries a measurement with a unit between an Funit and a spin control with its edit field.
// Setting cracks the value into unit and number, turns number and limits into integers scaled by
// the row's decimals, and leaves the unit in the spin. Reading fetches that unit back, works out
// the same range again and builds an Funit from the integer in the field. ZDGetUnitSpin therefore
// relies on the unit ZDSetUnitSpin stored, and both need the same limits and table.
constexpr WORD kPixels = 4;
// The format of a pixel count.
constexpr ZDNumberFormat kPixelFormat{5, 0};
// The open ends of a range whose limit is in another unit.
constexpr LONG kOpenMost = 1000000;

// Ten to the power of decimals: 2 gives 100, while zero or a negative count gives 1. LONG has 32
// bits on Windows, so 9 is the largest count whose power fits.
LONG scale(LONG decimals) {
  LONG factor = 1;
  for (LONG i = 0; i < decimals; ++i) factor *= 10;
  return factor;
}

// A number of the unit as the control shows it: value x 10^decimals, cut
// towards zero, or a whole pixel count.
LONG shown_number(WORD units, double value, const ZDNumberFormat& format) {
  // Pixels ignore the format's decimals, so 12.7 becomes 12. Other units are scaled before the
  // cut: 1.257 with two decimals gives 125.
  if (units == kPixels) return static_cast<LONG>(std::trunc(value));
  return static_cast<LONG>(std::trunc(value * static_cast<double>(scale(format.decimals))));
}

// A limit in another unit than the control's opens the range.
LONG open_limit(double value, bool minimum) {
  // Zero means the same in any unit and stays an exact limit. Otherwise just the sign carries
  // over: a minimum above zero becomes 1, a maximum below zero becomes -1, and the remaining cases
  // go out to a million.
  if (value == 0) return 0;
  if (minimum) return value > 0 ? 1 : -kOpenMost;
  return value > 0 ? kOpenMost : -1;
}

ZERR limit(WORD units, Funit funit, const ZDNumberFormat& format, bool minimum, LONG* out) {
  WORD unit = 0;
  double value = 0;
  // A failed crack returns before *out is written.
  if (ZERR status = ZCLFunitCrack(funit, &unit, &value)) return status;
  *out = unit == units ? shown_number(units, value, format) : open_limit(value, minimum);
  return ZERR_OK;
}

}  // namespace

ZERR ZDUnitRange(WORD units, Funit minimum, Funit maximum, const ZDNumberFormat* format, LONG* outMinimum,
                 LONG* outMaximum) {
  if (format == nullptr || outMinimum == nullptr || outMaximum == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = limit(units, minimum, *format, true, outMinimum)) return status;
  return limit(units, maximum, *format, false, outMaximum);
}

ZERR ZDSetUnitSpin(HWND dialog, Funit minimum, Funit maximum, INT spinId, Funit value, const ZDSpinPair* table) {
  if (table == nullptr) return ZERR_NULL;
  HWND spin = GetDlgItem(dialog, spinId);
  if (spin == 0) return boxed(kCorrupt);
  WORD units = 0;
  double number = 0;
  if (ZERR status = ZCLFunitCrack(value, &units, &number)) return status;
  const ZDSpinPair& row = pair_row(table, spinId, true);
  const ZDNumberFormat format = units == kPixels ? kPixelFormat : format_of(row);
  LONG lower = 0, upper = 0;
  if (ZERR status = ZDUnitRange(units, minimum, maximum, &format, &lower, &upper)) return status;
  // The number the spin and the field hold, 850 for 8.50 with two decimals. It is not clamped to
  // lower and upper here.
  const LONG shown = shown_number(units, number, format);
  ZDSpinSetRange(spin, lower, upper);
  ZDSpinSetFormat(spin, format.digits, format.decimals);
  ZDSpinSetPos(spin, shown);
  ZDSpinSetUnits(spin, units);
  if (ZERR status = ZDSetItemNumber(dialog, row.editId, shown, &format, lower, upper)) return status;
  // One possible value leaves nothing to choose, so both controls are disabled. Nothing here
  // enables them again for a wider range.
  if (lower == upper) {
    ZDEnableItem(dialog, row.editId, FALSE);
    ZDEnableItem(dialog, spinId, FALSE);
  }
  return ZERR_OK;
}

ZERR ZDGetUnitSpin(HWND dialog, Funit minimum, Funit maximum, INT spinId, const ZDSpinPair* table, Funit* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  if (table == nullptr) return ZERR_NULL;
  WORD units = 0;
  if (ZERR status = ZDSpinGetUnits(GetDlgItem(dialog, spinId), &units)) return status;
  const ZDSpinPair& row = pair_row(table, spinId, true);
  const ZDNumberFormat format = units == kPixels ? kPixelFormat : format_of(row);
  LONG lower = 0, upper = 0;
  if (ZERR status = ZDUnitRange(units, minimum, maximum, &format, &lower, &upper)) return status;
  LONG shown = 0;
  if (ZERR status = ZDGetItemNumber(dialog, row.editId, &format, lower, upper, 0, &shown)) return status;
  double number = static_cast<double>(shown);
  // Undoes the scaling of shown_number, so 850 with two decimals becomes 8.5. Pixel counts were
  // not scaled.
  if (units != kPixels) number /= static_cast<double>(scale(format.decimals));
  return ZCLFunitCreate(units, number, out);
}
