#pragma once
// The deskew module's private instance, its settings and its commands.

#include <cstddef>

#include "zcl310.h"
#include "zpm310.h"

namespace skw {

struct SkwInstance {
  char tag[4];  // ".skw" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD booleanCapability;  // the capability word of the booleans
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;            // the current image descriptor
  DWORD dwExecuteTime;  // measuring plus correcting, milliseconds
  BOOL bSkewDetect;
  BOOL bSkewCorrect;
  DWORD uSkewMinAngle;  // tenths of a degree
  DWORD uSkewMaxAngle;
  BOOL bSkewDetected;
  BOOL bSkewCorrected;
  LONG nSkewAngle;  // the signed pitch P, not an angle
  BOOL bSkewLandscape;
  DWORD uSkewPitch;
  DWORD dwfSkewOptions;
  DWORD dwSkewDetectTime;
  DWORD dwSkewCorrectTime;
  DWORD dwfSkewFill;
};

constexpr char kTag[4] = {'.', 's', 'k', 'w'};

// The module's own settings, reached by these ids directly.
enum SettingId : DWORD {
  kDetect = 1,
  kCorrect,
  kMinAngle,
  kMaxAngle,
  kDetected,
  kCorrected,
  kAngle,
  kLandscape,
  kPitch,
  kOptions,
  kDetectTime,
  kCorrectTime,
  kFill,
};

// dwfSkewOptions bits.
constexpr DWORD kRunShear = 0x1;
constexpr DWORD kMarkers = 0x8;
constexpr DWORD kQuietLines = 0x10;
// dwfSkewFill bits.
constexpr DWORD kFillWhite = 0x1;
constexpr DWORD kFillBlack = 0x2;
constexpr DWORD kFillBorder = 0x4;

ZERR build_settings(SkwInstance& self);
ZERR set_defaults(SkwInstance& self);

// Command 1: the current image measured and, when asked, straightened.
ZERR process_page(SkwInstance& self);

}  // namespace skw
