// The capability state's conversions.

#include "capabilities/cap_conversions.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace zivrads {

namespace {

struct DpiCode {
  LONG code;
  int dpi;
};
// Each code is a single bit and is looked up by equality, so a mask with several bits set matches
// no entry.
constexpr DpiCode kDpiCodes[] = {{1, 75},    {2, 100},   {4, 150},    {8, 200},    {16, 240},   {32, 300},
                                 {64, 400},  {128, 600}, {512, 180},  {1024, 360}, {2048, 720}};

struct SizeCode {
  LONG code;
  TW_UINT16 twss;
};
// Both lookups read this one table, and no code or TWSS value appears twice, so they remain exact
// inverses of each other.
constexpr SizeCode kSizeCodes[] = {{16, TWSS_A4LETTER}, {8192, TWSS_B5LETTER}, {128, TWSS_USLETTER},
                                   {32768, TWSS_USLEGAL}, {32, TWSS_A5},         {4096, TWSS_B4},
                                   {16384, TWSS_B6},      {64, TWSS_USLEDGER},   {8, TWSS_A3},
                                   {2048, TWSS_B3}};
static_assert(std::size(kSizeCodes) == 10);

// Percentages of the eight density levels, lowest bit first.
constexpr float kLevelPercent[] = {6.25f, 18.75f, 31.25f, 43.75f, 50.0f, 68.75f, 81.25f, 93.75f};

}  // namespace

TW_FIX32 FloatToFix32(float x) {
  TW_FIX32 fix{};
  if (x == 0.0f || !std::isfinite(x)) return fix;
  double v = static_cast<double>(x) * 65536.0 + (x < 0 ? -0.5 : 0.5);
  // Held within range before the cast, because converting a double that does not fit into int32_t
  // is undefined.
  v = std::fmax(std::fmin(v, static_cast<double>(INT32_MAX)), static_cast<double>(INT32_MIN));
  const int32_t whole = static_cast<int32_t>(v);
  // The shift rounds down, so Frac is always added to Whole. For -0.25 the scaled value is -16384,
  // which gives Whole -1 and Frac 49152, that is -1 + 0.75.
  fix.Whole = static_cast<TW_INT16>(whole >> 16);
  fix.Frac = static_cast<TW_UINT16>(whole & 0xFFFF);
  return fix;
}

float Fix32ToFloat(TW_FIX32 value) {
  return static_cast<float>(value.Whole) + static_cast<float>(value.Frac) / 65536.0f;
}

int DpiFromCode(LONG code) {
  for (const DpiCode& d : kDpiCodes) {
    if (d.code == code) return d.dpi;
  }
  return 0;
}

// For example, 75 % gives 25 * -20 = -500.
TW_FIX32 PercentToFix32(float percent) { return FloatToFix32((percent - 50.0f) * -20.0f); }

// 510 gives 490 * 0.05 = 24.5, returned as 24. The range is not checked here; level_set does that
// before it calls.
int Fix32ToPercent(float value) { return static_cast<int>((value - 1000.0f) * -1.0f * 0.05f); }

TW_FIX32 LevelToFix32(LONG code) {
  code &= 0xFFFF;
  float percent = 50.0f;
  // The 0x100 bit is tested first and wins over 0x8000. With 0x8000 the low bits are a percentage:
  // 0x8000 | 30 gives 30 %, which is 400.
  if ((code & 0x100) == 0 && (code & 0x8000) != 0) {
    const LONG p = code & 0x7FFF;
    percent = p > 100 ? 50.0f : static_cast<float>(p);
  } else if ((code & 0x100) == 0) {
    // Searched from the top so that the highest bit decides: with bits 1 and 3 set, level 3 gives
    // 43.75 %, which is 125.
    for (int level = 7; level >= 0; --level) {
      if ((code & (1 << level)) != 0) {
        percent = kLevelPercent[level];
        break;
      }
    }
  }
  return PercentToFix32(percent);
}

TW_UINT16 SizeCodeToTwss(LONG code) {
  for (const SizeCode& s : kSizeCodes) {
    if (s.code == code) return s.twss;
  }
  return TWSS_NONE;
}

LONG TwssToSizeCode(TW_UINT16 size) {
  for (const SizeCode& s : kSizeCodes) {
    if (s.twss == size) return s.code;
  }
  return 0;
}

TW_FIX32 ResolutionInUnit(float dpi, TW_UINT16 unit) {
  if (unit == TWUN_CENTIMETERS) return FloatToFix32(dpi * 0.39370078740157477f);
  // The resolution is ignored here; any unit other than centimetres and pixels falls through to
  // inches.
  if (unit == TWUN_PIXELS) return FloatToFix32(1.0f);
  return FloatToFix32(dpi);
}

double InchesToPixels(double inches, int dpi) { return std::trunc(inches * static_cast<int16_t>(dpi)); }

double PixelsToInches(double pixels, int dpi) {
  const int16_t d = static_cast<int16_t>(dpi);
  return d == 0 ? 0.0 : pixels / d;
}

double CentimetresToPixels(double cm, int dpi) {
  return std::trunc(cm * static_cast<int16_t>(dpi) * 0.3937007874015748);
}

double PixelsToCentimetres(double pixels, int dpi) {
  const int16_t d = static_cast<int16_t>(dpi);
  // 2550 pixels at 300 give 2550 * 2.54 / 300 = 21.59 cm; the zero test keeps the division
  // defined.
  return d == 0 ? 0.0 : pixels * 2.54 / d;
}

}  // namespace zivrads
