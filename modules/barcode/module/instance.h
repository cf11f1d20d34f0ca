#pragma once
// The barcode module's private instance, its settings and its commands.

#include <cstddef>
#include <span>

#include "zcl310.h"
#include "zpm310.h"
#include "zpm_setting_rows.h"

namespace bar {

constexpr int kSlots = 64;
constexpr int kTextBytes = 258;

struct BarInstance {
  char tag[4];  // "CRAB" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD enableCapability;  // the capability of the two switches
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;
  DWORD dwExecuteTime;
  // Reading options and totals.
  BOOL bBarReadEnable;
  BOOL bBarLearnEnable;
  DWORD uBarType;
  DWORD uBarWidth;   // thousandths of an inch
  DWORD uBarHeight;  // hundredths of an inch
  DWORD uBarLength;
  DWORD uBarMinNumChar;
  BOOL bBarRatio2To1;
  DWORD uBarAngle;
  DWORD uBarPerPageMax;
  DWORD uBarPerLineMax;
  DWORD uBarNumFound;
  DWORD dwBarReadTime;
  DWORD uBarQuality;
  DWORD ufBarQualifiers;
  // Results.
  DWORD uBarcodeX[kSlots];
  DWORD uBarcodeY[kSlots];
  DWORD uBarcodeType[kSlots];
  DWORD uBarcodeAngle[kSlots];
  char szBarcodeText[kSlots][kTextBytes];
  char szBarcodeAppend[kTextBytes];
  BOOL appendPending;
};

constexpr char kTag[4] = {'C', 'R', 'A', 'B'};

enum SettingId : DWORD {
  kReadEnable = 1,
  kLearnEnable = 2,
  kType = 3,
  kWidth = 4,
  kHeight = 5,
  kMinNumChar = 6,
  kRatio2To1 = 7,
  kAngle = 8,
  kPerPageMax = 9,
  kPerLineMax = 10,
  kNumFound = 11,
  kReadTime = 13,
  kLength = 14,
  kX = 15,
  kY = 16,
  kTypeOf = 17,
  kAngleOf = 18,
  kText = 19,
  kQuality = 20,
  kQualifiers = 21,
  kAppend = 22,
};

ZERR build_settings(BarInstance& self);
std::span<const zpm::SettingRow> setting_rows();
ZERR set_defaults(BarInstance& self);

// The module's own set rules (ids 3, 4 and 22); others go to the frame.
ZERR set_setting(BarInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size);

// Command 5: the reading options from the INI section through set_setting;
// a refused value is returned and leaves the options as they were.
ZERR load_settings(BarInstance& self);

// Command 1: the current image read.
ZERR process_page(BarInstance& self);

// Learned pixel values back in the settings' units.
DWORD width_from_pixels(DWORD pixels, DWORD dpi);
DWORD height_from_pixels(DWORD pixels, DWORD dpi);
DWORD width_in_pixels(DWORD thousandths, DWORD dpi);
DWORD height_in_pixels(DWORD hundredths, DWORD dpi, DWORD imageHeight);

}  // namespace bar
