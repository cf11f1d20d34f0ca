#pragma once
// Resource ids of the library: its dialog templates, their controls and its
// strings.

#include <windows.h>

namespace zvdlg {

// Unit words of ZDSetUnitLabel.
constexpr UINT kUnitInches = 2048;  // "in"

namespace deskew {
enum : INT {
  kDeskewDialog = 1600,
  kDetection = 1601,        // "&Enable" in "Detection"
  kCorrection = 1602,       // "E&nable" in "Correction"
  kMaximumSpin = 1603,
  kMinimumSpin = 1604,
  kMaximumEdit = 1605,
  kMinimumEdit = 1606,
  kMaximumLabel = 1607,
  kMinimumLabel = 1608,
  kScanner = 1609,          // "&Use Scanner" in "Scanner"
  kCorrectionGroup = 1610,
  kScannerGroup = 1611,
  kDetectionGroup = 1612,
};
}  // namespace deskew

namespace reset {
enum : INT {
  kResetDialog = 2100,
  kStatus = 2101,   // three centred lines
  kGauge = 2102,
  kLegal = 2105,
  kProduct = 2106,
  kVersion = 2107,
  kCompany = 2108,
  kIcon = 2109,     // icon resource "#2109"
};
enum : UINT {
  kLoadingPrimitive = 2111,  // "Loading Primitive..."
  kResetting = 2112,         // "Resetting Engine"
  kLoaded = 2113,            // "Zivra Engine Loaded Successfully"
  kAborted = 2114,           // "Zivra Engine Loading Aborted While"
  kUndefined = 2158,         // "Undefined process loading."
};
}  // namespace reset

}  // namespace zvdlg

namespace zvdlg {

// Scanner Properties (dialog 1).
namespace scanner {
enum : INT {
  kDialog = 2400,
  kSimplex = 2401,       // "S&ingle-sided"
  kDuplex = 2402,        // "D&uplex"
  kPaper = 2403,
  kSource = 2404,
  kDestination = 2405,
  kResolution = 2406,
  kAdvanced = 2407,      // "Ad&vanced..."
  kAutoLength = 2408,    // "Auto &Length Detection"
  kContinuous = 2409,    // "Co&ntinuous Sheet"
  kManualStart = 2410,   // "&Manual Start"
  kTimeoutSpin = 2411,
  kTimeoutEdit = 2412,
  kOptions = 2413,       // "O&ptions..."
  kOrientation = 2414,
  kColour = 2415,
  kKeptDuplex = 2416,    // hidden: "S", or "D" when duplex at opening
  kKeptTimeout = 2417,   // hidden: wTimeout at opening
  kKeptColour = 2418,    // hidden: the colour mode at opening
};
enum : UINT {
  kBadOrientation = 12443,  // "Invalid paper size/orientation combination.\nOrientation changed to portrait."
};
}  // namespace scanner

}  // namespace zvdlg
