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

namespace zvdlg {

// Source Properties (dialog 19).
namespace source {
enum : INT {
  kDialog = 3000,
  kPrescanSpin = 3001,
  kTimeoutSpin = 3002,
  kRotate0 = 3003, kRotate90 = 3004, kRotate180 = 3005, kRotate270 = 3006,
  kPrescanEdit = 3007,
  kTimeoutEdit = 3008,
  kTopEdit = 3009, kLeftEdit = 3010,
  kEnabled = 3011,                         // "&Enabled": front picking rectangle
  kTopSpin = 3012, kLeftSpin = 3013,
  kWidthEdit = 3014, kHeightEdit = 3015,
  kWidthSpin = 3016, kHeightSpin = 3017,
  kTopLabel = 3018, kLeftLabel = 3019, kWidthLabel = 3020, kHeightLabel = 3021,
  kPixels = 3022, kMetric = 3023,
  kThreshold = 3024, kThresholdEdit = 3025,
  kEnglish = 3026,
  kFrontRectGroup = 3027, kFrontRotationGroup = 3028, kFrontThresholdGroup = 3029,
  kBackRotate0 = 3030, kBackRotate90 = 3031, kBackRotate180 = 3032, kBackRotate270 = 3033,
  kBackTopEdit = 3034, kBackLeftEdit = 3035,
  kBackEnabled = 3036,                     // "E&nabled": back picking rectangle
  kBackTopSpin = 3037, kBackLeftSpin = 3038,
  kBackWidthEdit = 3039, kBackHeightEdit = 3040,
  kBackWidthSpin = 3041, kBackHeightSpin = 3042,
  kBackPixels = 3043, kBackMetric = 3044,
  kBackThreshold = 3045, kBackThresholdEdit = 3046,
  kBackEnglish = 3047,
  kBackTopLabel = 3048, kBackLeftLabel = 3049, kBackWidthLabel = 3050, kBackHeightLabel = 3051,
  kBackRectGroup = 3053, kBackRotationGroup = 3054, kBackThresholdGroup = 3055,
  kExtensions = 3056,                      // "Extensions..."
};
enum : UINT {
  kScanCaption = 13000,  // "Source Properties"
  kDiskCaption = 13001,  // "Source Properties"
};
}  // namespace source

}  // namespace zvdlg
