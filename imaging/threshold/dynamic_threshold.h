#pragma once
// Dynamic thresholding of the 8-bit gray page that the copy pipeline has
// written into an in-memory destination: the page becomes bitonal with a
// threshold that follows the brightness and contrast around each pixel.
// The method and its tuning come from "dbgthrsh.ini" in the Windows
// directory, which every call reads and writes back.

#include <array>
#include <cstdint>
#include <span>

#include "core/image_object.h"
#include "filterhub.h"
#include "ipl/context.h"

namespace imglib::threshold {

inline constexpr const char* kIniFile = "dbgthrsh.ini";

// The tuning of the "Centroid" method (section "Local Centroid Method").
struct CentroidTuning {
  int average_weight = 97;       // LocalAverageWeight, hundredths
  int deviation_weight = 15;     // LocalStdDevWeight, hundredths
  int min_deviation = 7;         // MinLocalStdDeviation
  int flat_threshold = 75;       // SmallLocalStdDevIntensThresh
  int min_delta = 5;             // MinDeltaCMX10 (kept, not used)
  int shrink_factor = 25;        // NghdDeltaCMShrinkFactorX10 (kept, not used)
};

// What the method reads from the settings object.
struct CentroidInputs {
  DWORD fixed_threshold = 128;  // uBitonalThreshold: darker is always black
  DWORD half_size = 0;          // dwStrokeWidthThr: the window is 2s+1 square
};

// Thresholds the gray page (8 bits, 1 sample, any line form with rows of a
// byte a pixel) into the blank raw bitonal page of the same size, then runs
// the three clean-up passes.
void centroid_threshold(const IPLImage& gray, IPLImage& bitonal, const CentroidInputs& in, const CentroidTuning& tuning);

// The clean-up passes over a raw bitonal page, each in place, line by line
// from the top, never on the outermost rows and columns.
void remove_isolated_dots(IPLImage& page);
void fill_edge_notches(IPLImage& page);
void remove_edge_bumps(IPLImage& page);

// The settings file's part of every call: the method named in "dbgthrsh.ini"
// ("Centroid" when none) and the Centroid tuning, each written back.
inline constexpr DWORD kMethodChars = 63;
ZERR read_method(std::array<char, kMethodChars>& method);
ZERR read_tuning(CentroidTuning& tuning);

// The whole step on an in-memory destination descriptor (IPLImageCopy's
// pass after its line loop).
ZERR DynamicThresholdImage(ImageDesc destination, HIPLSETTINGS settings);

}  // namespace imglib::threshold
