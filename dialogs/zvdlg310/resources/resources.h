#pragma once
// Resource ids of the library: its dialog templates, their controls and its
// strings.

#include <windows.h>

#include "board/scanner_choice.h"
#include "zdhelpers.h"

namespace zvdlg {

// The styles of the templates' controls.
namespace styles {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
constexpr DWORD kFrame = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kSpin = kChild | ZDS_DIALOG_STYLE;
constexpr DWORD kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kPush = kTab | BS_PUSHBUTTON;
}  // namespace styles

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

namespace zvdlg {

// Advanced Setup (dialog 20).
namespace advanced {
enum : INT {
  kDialog = 3100,
  kDensityEdit = 3101, kContrastEdit = 3102, kDensitySpin = 3103, kContrastSpin = 3104,
  kContrastCombo = 3105, kDensityCombo = 3106, kMode = 3107, kDither = 3108,
};
}  // namespace advanced

// Ricoh image processing (dialog 14).
namespace ricoh {
enum : INT {
  kDialog = 2200,
  kFrontEdit = 2202, kFrontSpin = 2203, kBackEdit = 2204, kBackSpin = 2205,
  kSensitivity = 2207, kGamma = 2208, kMatrix = 2209, kPixel = 2210, kAlgorithm = 2211, kTracking = 2212,
  kFirstLabel = 2214, kLastLabel = 2223,
};
}  // namespace ricoh

// Kodak (dialog 36).
namespace kodak {
enum : INT {
  kDialog = 1900,
  kBitonalGroup = 1902, kContrastLabel = 1903, kContrastEdit = 1904, kContrastSpin = 1905, kScreening = 1906,
  kReverse = 1907, kImageFilter = 1908, kNoiseFilter = 1909, kThresholdLabel = 1910, kThresholdEdit = 1911,
  kThresholdSpin = 1912, kScreeningLabel = 1913, kFilterLabel = 1914, kNoiseLabel = 1915,
  kContrastLevel = 1928, kThresholdLevel = 1929,
  kCountEdit = 1932, kCountSpin = 1933, kImageAddress = 1934, kModeEdit = 1936, kModeSpin = 1937,
  kAutoCrop = 1940, kBorder = 1941, kCalibration = 1944, kCalibrationGroup = 1945,
  kColourGroup = 1947, kCompressionLabel = 1948, kCompression = 1949, kColourFilterLabel = 1950,
  kColourFilter = 1951, kColourPatch = 1952, kStartInColour = 1953, kMultifeedGroup = 1954, kMultifeed = 1955,
  kStopScanner = 1956, kLampSaver = 1958, kSameSize = 1959, kClearBuffers = 1960,
};
enum : UINT { kNone = 11950 };
}  // namespace kodak

// Panasonic (dialog 40).
namespace panasonic {
enum : INT {
  kDialog = 2700,
  kContrastEdit = 2704, kContrastSpin = 2705, kThresholdEdit = 2711, kThresholdSpin = 2712,
  kContrastLevel = 2728, kThresholdLevel = 2729, kMultifeed = 2755, kLampColour = 2756,
};
}  // namespace panasonic

// Dunmore (dialog 15).
namespace dunmore {
enum : INT {
  kDialog = 1400,
  kSensitivityEdit = 1401, kContrastEdit = 1402, kDither = 1403, kSensitivitySpin = 1404, kContrastSpin = 1405,
  kContrastCombo = 1406, kSensitivityCombo = 1407,
};
}  // namespace dunmore

// BellAce (dialog 16).
namespace bellace {
enum : INT {
  kDialog = 1500,
  kMode = 1501, kFirstSensitivity = 1502, kLastSensitivity = 1509, kPanel = 1510, kSensitivityGroup = 1511,
  kModeGroup = 1512,
};
enum : UINT { kFirstText = 11500, kFirstModeName = 11540 };
}  // namespace bellace

// Fujitsu (dialog 13).
namespace fujitsu {
enum : INT {
  kDialog = 1800,
  kMode = 1803, kContrastEdit = 1805, kContrastSpin = 1806, kBrightnessEdit = 1807, kBrightnessSpin = 1808,
  kDither = 1809, kFiltering = 1812, kGradation = 1813, kNoiseRemoval = 1814,
  kMatrix2 = 1815, kMatrix3 = 1816, kMatrix4 = 1817, kMatrix5 = 1818,
  kContrast = 1833, kBrightness = 1834, kNormal = 1836, kSimplified = 1837, kStandard = 1838,
  kZoom = 1839, kOutline = 1840, kAutoSeparation = 1841, kMirror = 1842, kReverse = 1843,
  kSmoothing = 1844, kWhiteThreshold = 1845, kPreset = 1847, kVariance = 1848,
  kHorizontalLabel = 1849, kVerticalLabel = 1850, kEmphasis = 1851, kFilteringLabel = 1856,
  kGamma = 1857, kCurve = 1858, kHorizontalEdit = 1859, kHorizontalSpin = 1861, kVerticalEdit = 1862,
  kVerticalSpin = 1863, kEmphasisCheck = 1865, kNoiseGroup = 1866, kGradationLabel = 1867,
  kSmoothingLabel = 1868, kThresholdLabel = 1869, kIpcGroup = 1872, kZoomGroup = 1873, kThresholdGroup = 1874,
};
}  // namespace fujitsu

}  // namespace zvdlg

namespace zvdlg {

// Select Scanner (dialog 3) and Select Engine (dialog 18).
namespace pick {
using namespace scanner_choice::controls;  // Select Scanner (2301)
enum : INT {
  kEngineDialog = 2900,
  kEngine = 2901, kEngineInformation = 2902, kEngineEdit = 2903, kEngineLabel = 2904,
};
}  // namespace pick

}  // namespace zvdlg

namespace zvdlg {

// Engine Configuration (dialog 4).
namespace engine_config {
enum : INT {
  kDialog = 1700,
  kName = 1701,       // "&ID:"
  kIo = 1702,         // "I/&O Addr:"
  kIrq = 1703,        // "IR&Q:"
  kType = 1704,       // "&Type:"
  kAdd = 1705,        // "&Add >>"
  kDelete = 1706,     // "&Delete"
  kEngines = 1707,    // "Available Engines"
  kReplace = 1708,    // "&Replace >>"
  kTypeLabel = 1709, kNameLabel = 1710, kIoLabel = 1711, kIrqLabel = 1712, kEnginesLabel = 1713,
};
enum : UINT { kMissingBusType = 11767 };
}  // namespace engine_config

// About (dialog 2).
namespace about {
enum : INT {
  kDialog = 1000,
  kModules = 1001,    // list of "Module Revisions"
  kLine2 = 1002,
  kProduct = 1003,
  kVersion = 1004,
  kLine1 = 1005,
  kSources = 1006,    // "Sources"
  kEngines = 1007,
  kSave = 1008,       // "&Save (hidden)"
  kModulesGroup = 1009, kSourcesLabel = 1010,
};
enum : UINT { kFirstDriver = 11001 };
}  // namespace about

}  // namespace zvdlg
