// The printer tone curve: three power-law segments whose exponents and
// multipliers are interpolated from five knots by the level of
// "Zivra200.ini" [Printer Settings] GammaLevel.

#include <array>
#include <cmath>

#include "ipl/palette.h"
#include "palette/settings_values.h"
#include "win/profile.h"

namespace imglib::palette {
namespace {

constexpr ZERR kBadDither = -90;  // "Invalid dither setting"

struct Knot {
  double fraction;
  std::array<double, 3> exponent;
  std::array<double, 3> multiplier;
};
constexpr Knot kKnots[] = {
    {0.0, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}},     {0.25, {1.75, 1.5, 1.5}, {1.0, 0.95, 0.9}},
    {0.5, {2.25, 2.0, 1.75}, {1.0, 0.9, 0.85}},  {0.75, {2.75, 2.25, 1.75}, {1.0, 0.85, 0.8}},
    {1.0, {3.25, 2.5, 1.75}, {1.0, 0.8, 0.75}},
};
static_assert(std::size(kKnots) == 5);
// Where each segment ends (input gray / 255).
constexpr std::array<double, 3> kSegmentEnds = {0.25, 0.75, 1.0};

struct Segments {
  std::array<double, 3> exponent;
  std::array<double, 3> multiplier;
};

// The segments at fraction f (0 to 1), interpolated between its two knots.
ZERR segments_at(double f, Segments& out) {
  if (!(f >= 0.0 && f <= 1.0)) return kBadDither;
  size_t k = 0;
  while (k + 2 < std::size(kKnots) && f >= kKnots[k + 1].fraction) ++k;
  const Knot& a = kKnots[k];
  const Knot& b = kKnots[k + 1];
  const double t = (f - a.fraction) / (b.fraction - a.fraction);
  for (size_t i = 0; i < 3; ++i) {
    out.exponent[i] = a.exponent[i] + (b.exponent[i] - a.exponent[i]) * t;
    out.multiplier[i] = a.multiplier[i] + (b.multiplier[i] - a.multiplier[i]) * t;
  }
  return ZERR_OK;
}

// The table: entry 0 is 0; each later entry follows its segment's curve m x
// x^(1/g), offset so that the curve stays continuous where a segment ends.
void fill_curve(const Segments& seg, BYTE* curve) {
  curve[0] = 0;
  size_t s = 0;
  double offset = 0.0;
  for (int i = 1; i < 256; ++i) {
    const double x = i / 255.0;
    while (x > kSegmentEnds[s] && s + 1 < kSegmentEnds.size()) {
      const double t = kSegmentEnds[s];
      offset += seg.multiplier[s] * std::pow(t, 1.0 / seg.exponent[s]) -
                seg.multiplier[s + 1] * std::pow(t, 1.0 / seg.exponent[s + 1]);
      ++s;
    }
    const double v = std::floor((seg.multiplier[s] * std::pow(x, 1.0 / seg.exponent[s]) + offset) * 255.0 + 0.5);
    curve[i] = static_cast<BYTE>(v > 255.0 ? 255.0 : (v < 0.0 ? 0.0 : v));
  }
}

}  // namespace
}  // namespace imglib::palette

using namespace imglib;
using namespace imglib::palette;

ZEXPORT ZERR WINAPI BuildPrinterToneCurve(HIPLSETTINGS settings, BYTE* curve) {
  if (curve == nullptr) return ZERR_BAD_POINTER;
  const auto level = static_cast<LONG>(GetPrivateProfileIntA("Printer Settings", "GammaLevel", 50, "Zivra200.ini"));
  SettingsValues s(settings);
  const LONG minimum = s.get(IPLS_nScalePrinterGamma, -3);
  const LONG maximum = s.get(IPLS_nScalePrinterGamma, -4);
  if (s.status() != ZERR_OK) return s.status();
  if (level < minimum || level > maximum || maximum == minimum) return ZERR_BAD_VALUE;
  const double f = static_cast<double>(level - minimum) / static_cast<double>(maximum - minimum);
  Segments seg{};
  if (ZERR st = segments_at(f, seg); st != ZERR_OK) return st;
  for (double g : seg.exponent) {
    if (g <= 0.0) return ZERR_BAD_VALUE;
  }
  fill_curve(seg, curve);
  return ZERR_OK;
}
