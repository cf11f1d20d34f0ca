#pragma once
// The capability state's conversions: TW_FIX32 and floats, the scan
// control's resolution, brightness and paper-size codes and their TWAIN
// values, resolutions in a TWAIN unit.

#include "twain/protocol.h"

namespace zivrads {

// x * 65536 rounded half away from zero, as Whole and Frac; 0.0 and a value
// that is not finite give 0, 0; a value beyond the 32-bit range is held at
// its end.
TW_FIX32 FloatToFix32(float x);
float Fix32ToFloat(TW_FIX32 value);

// Dots per inch of one ZGDPI code; 0 for a code that names no single
// resolution (ZGDPIPANEL, ZGDPICUSTOM, combinations).
int DpiFromCode(LONG code);

// The TWAIN brightness (or contrast) of a percentage: 0 % is 1000, 50 % is
// 0, 100 % is -1000.
TW_FIX32 PercentToFix32(float percent);
// The percentage of a TWAIN brightness, truncated toward zero.
int Fix32ToPercent(float value);
// The TWAIN brightness of a ScanDensity or ScanContrast code (low 16 bits):
// AUTO gives 50 %, PERCENT its percentage (50 above 100), else the highest
// level bit; a code with neither gives 50 %.
TW_FIX32 LevelToFix32(LONG code);

// ZGSIZE code -> TWSS value (TWSS_NONE for any other code), and back (0 for
// a TWSS value without a code).
TW_UINT16 SizeCodeToTwss(LONG code);
LONG TwssToSizeCode(TW_UINT16 size);

// A resolution in dots per inch expressed in a TWAIN unit: itself for
// inches, per centimetre for centimetres, 1.0 for pixels.
TW_FIX32 ResolutionInUnit(float dpi, TW_UINT16 unit);

// The length conversions of the scan control's numbers at a resolution
// (dpi 0: every conversion from or to pixels gives 0).
double InchesToPixels(double inches, int dpi);
double PixelsToInches(double pixels, int dpi);
double CentimetresToPixels(double cm, int dpi);
double PixelsToCentimetres(double pixels, int dpi);
inline double InchesToCentimetres(double inches) { return inches * 2.54; }
inline double CentimetresToInches(double cm) { return cm * 0.3937007874015748; }

}  // namespace zivrads
