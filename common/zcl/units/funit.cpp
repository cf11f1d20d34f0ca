// Funit: a measurement and its unit packed into 32 bits (see zcl/units.h).

#include <cmath>
#include <cstdint>

#include "zcl/units.h"

namespace {

constexpr ZERR kDpiUnknown = ZERR_DPI_UNKNOWN;
constexpr ZERR kBadUnit = -198;     // "Invalid unit setting"

constexpr INT kInches = 1;
constexpr INT kCentimetres = 2;
constexpr INT kPixels = 4;

// The unit sits in bits 24 to 31, the sign in bit 23, the biased exponent in bits 16 to 22 and the
// mantissa in the low 16 bits. The magnitude is mantissa / 65536 * 2^(exponent - 64).
constexpr int kExponentBias = 64;
constexpr int kExponentMax = 127;  // seven bits
constexpr DWORD kSignBit = 0x00800000u;
constexpr double kInchesPerCentimetre = 0.39370078740157477;
constexpr double kCentimetresPerInch = 2.54;

bool is_unit(INT unit) { return unit == kInches || unit == kCentimetres || unit == kPixels; }

DWORD unit_bits(INT unit) { return static_cast<DWORD>(unit) << 24; }

// The cracked value, unit already checked.
double magnitude_of(Funit value) {
  if ((value & 0x00FF0000u) == 0) return 0.0;
  const int exponent = static_cast<int>((value >> 16) & 0x7F);
  // The extra 16 turns the integer mantissa into a fraction: exponent 65 and mantissa 0x8000 give
  // 32768 * 2^-15 = 1.0.
  return std::ldexp(static_cast<double>(value & 0xFFFF), exponent - kExponentBias - 16);
}

}  // namespace

// Packs value with its unit. One inch splits into 0.5 and shift 1, so exponent 65 and mantissa
// 0x8000 make 0x01418000. A refused unit or value sets the output to 0, which carries no valid
// unit.
ZCLAPI ZERR ZCLFunitCreate(INT unit, double value, Funit* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  if (!is_unit(unit) || !std::isfinite(value)) {
    *out = 0;
    return ZERR_BAD_PARAM;
  }
  // Zero has no normalised mantissa, so it is stored as the bare unit; negative zero loses its
  // sign here.
  if (value == 0.0) {
    *out = unit_bits(unit);
    return ZERR_OK;
  }

  // Normalise the magnitude into [0.5, 1): the same exponent as halving or
  // doubling step by step, without the loop.
  int shift = 0;
  const double m = std::frexp(std::fabs(value), &shift);
  int exponent = kExponentBias + shift;
  // Rounds to the nearest of 65536 steps. A fraction of 0.999999 gives 65536, one more than the
  // field holds.
  DWORD mantissa = static_cast<DWORD>(m * 65536.0 + 0.5);
  if (mantissa > 0xFFFF) {
    // Rounded up to 1.0: 65536 would spill into the exponent field.
    mantissa = 0x8000;
    ++exponent;
  }
  // Tested after the rounding above, which can itself lift the exponent from 127 to 128.
  if (exponent > kExponentMax) {
    *out = 0;
    return ZERR_BAD_PARAM;
  }
  if (exponent < 0) {
    *out = unit_bits(unit);  // below 2^-65: nothing a length can mean
    return ZERR_OK;
  }
  *out = unit_bits(unit) | (value < 0 ? kSignBit : 0) | (static_cast<DWORD>(exponent) << 16) | mantissa;
  return ZERR_OK;
}

ZCLAPI ZERR ZCLFunitCrack(Funit value, WORD* unit, double* number) {
  if (unit == nullptr || number == nullptr) return ZERR_BAD_POINTER;
  const INT kind = static_cast<INT>(value >> 24);
  if (!is_unit(kind)) return kBadUnit;

  double v = magnitude_of(value);
  // Rounding to four decimals hides the mantissa's error: 2.54 is held as about 2.539978 and comes
  // back as 2.54. The sign is applied afterwards, so both signs round alike.
  v = kind == kPixels ? std::trunc(v) : std::floor(v * 10000.0 + 0.5) / 10000.0;
  if ((value & kSignBit) != 0) v = -v;
  *unit = static_cast<WORD>(kind);
  *number = v;
  return ZERR_OK;
}

ZCLAPI ZERR ZCLFunitConvert(Funit value, DWORD dpi, INT unit, double* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  WORD from = 0;
  double v = 0.0;
  if (const ZERR status = ZCLFunitCrack(value, &from, &v); status != ZERR_OK) return status;
  // Comes before the check of the target unit, and applies even between inches and centimetres,
  // whose factor does not use dpi. It also keeps the divisions by d below from meeting zero.
  if (unit != from && dpi == 0) return kDpiUnknown;
  if (!is_unit(unit)) return kBadUnit;

  const double d = static_cast<double>(dpi);
  double result = v;
  if (from == kInches && unit == kCentimetres) {
    result = v * kCentimetresPerInch;
  } else if (from == kCentimetres && unit == kInches) {
    result = v * kInchesPerCentimetre;
  } else if (from == kInches && unit == kPixels) {
    // Partial pixels are dropped, toward zero: 1.99 inches at 100 dpi is 199 pixels, and 1.999
    // inches is 199 too.
    result = std::trunc(v * d);
  } else if (from == kCentimetres && unit == kPixels) {
    result = std::trunc(d * (v * kInchesPerCentimetre));
  } else if (from == kPixels && unit == kInches) {
    result = v / d;
  } else if (from == kPixels && unit == kCentimetres) {
    result = v / d * kCentimetresPerInch;
  } else if (unit == kPixels) {
    result = std::trunc(v);
  }
  *out = result;
  return ZERR_OK;
}

ZCLAPI ZERR ZCLFunitToPixels(Funit value, DWORD dpi, LONG* pixels) {
  if (pixels == nullptr) return ZERR_BAD_POINTER;
  double count = 0.0;
  // Any failure of the conversion is passed on with *pixels left as it was.
  if (const ZERR status = ZCLFunitConvert(value, dpi, kPixels, &count); status != ZERR_OK) return status;
  // Converting a double outside the LONG range is undefined; refuse it.
  if (!(count > -2147483649.0 && count < 2147483648.0)) return ZERR_MUL_OVERFLOW;
  *pixels = static_cast<LONG>(count);
  return ZERR_OK;
}
