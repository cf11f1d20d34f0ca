// Clip rectangles between English, metric and pixel units.

#include <array>
#include <cstdint>

#include "zcl/units.h"
#include "zrq/helpers.h"

namespace {

constexpr LONG kEnglish = 1;
constexpr LONG kMetric = 2;
constexpr LONG kPixels = 4;

// Every conversion walks this chain from the first place of its unit, so
// English to metric passes through pixels at the caller's resolutions.
constexpr std::array<LONG, 5> kChain{kMetric, kEnglish, kPixels, kEnglish, kMetric};

bool known_unit(LONG unit) { return unit == kEnglish || unit == kMetric || unit == kPixels; }

// value * multiplier / divisor, rounded half up on the magnitude, so a
// negative coordinate scales like its positive twin.
ZERR scale(LONG value, DWORD divisor, DWORD multiplier, LONG* out) {
  const bool negative = value < 0;
  const auto magnitude = static_cast<DWORD>(negative ? -static_cast<int64_t>(value) : value);
  DWORD scaled = 0;
  if (ZERR status = ZCLRoundedDivideDecimal(magnitude, divisor, multiplier, &scaled)) return status;
  if (scaled > static_cast<DWORD>(INT32_MAX)) return ZERR_MUL_OVERFLOW;
  *out = negative ? -static_cast<LONG>(scaled) : static_cast<LONG>(scaled);
  return ZERR_OK;
}

// c1 and c4 run with the second resolution, c2 and c3 with the first.
DWORD resolution_of(size_t coordinate, DWORD firstDpi, DWORD secondDpi) {
  return coordinate == 0 || coordinate == 3 ? secondDpi : firstDpi;
}

ZERR convert(LONG from, LONG to, std::array<LONG, 4>& c, DWORD firstDpi, DWORD secondDpi) {
  for (size_t i = 0; i < c.size(); ++i) {
    const DWORD dpi = resolution_of(i, firstDpi, secondDpi);
    ZERR status = ZERR_OK;
    if (from == kMetric) {
      status = ZCLConvertMETRICtoENGLISH(c[i], &c[i]);
    } else if (from == kPixels) {
      status = scale(c[i], dpi, 100, &c[i]);
    } else if (to == kPixels) {
      status = scale(c[i], 100, dpi, &c[i]);
    } else {
      status = ZCLConvertENGLISHtoMETRIC(c[i], &c[i]);
    }
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

}  // namespace

ZERR WINAPI ZRQMakeUnitClip(const ZRQUnitRect* source, DWORD firstDpi, DWORD secondDpi, LONG targetUnit,
                            ZRQUnitRect* out) {
  if (source == nullptr || out == nullptr) return ZERR_NULL;
  if (firstDpi == 0 || secondDpi == 0) return ZERR_BAD_PARAM;
  if (!known_unit(targetUnit) || !known_unit(source->unit)) return ZERR_BAD_PARAM;

  std::array<LONG, 4> c{source->c1, source->c2, source->c3, source->c4};
  size_t place = 0;
  while (kChain[place] != source->unit) ++place;
  while (kChain[place] != targetUnit) {
    if (ZERR status = convert(kChain[place], kChain[place + 1], c, firstDpi, secondDpi)) return status;
    ++place;
  }
  *out = ZRQUnitRect{targetUnit, c[0], c[1], c[2], c[3]};
  return ZERR_OK;
}
