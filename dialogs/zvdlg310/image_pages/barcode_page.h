#pragma once
// Bar Code Properties (dialog 5, resource 1300): its control ids.

#include "frame/frame.h"

namespace zvdlg::barcode {
enum : INT {
  kDialog = 1300,
  kWidthEdit = 1301, kWidthSpin = 1302,
  kHeightSpin = 1303, kHeightEdit = 1304,
  kLengthEdit = 1308, kPerPageEdit = 1309, kPerLineEdit = 1310,
  kLengthSpin = 1311, kPerPageSpin = 1312, kPerLineSpin = 1313,
  kRatio = 1314,        // "&2 To 1 Ratio"
  kAngle0 = 1315, kAngle90 = 1316, kAngle180 = 1317, kAngle270 = 1318,
  kEnable = 1319,       // "&Enable"
  kWidthLabel = 1320,   // "&Width (%s):"
  kHeightLabel = 1321,  // "&Height (%s):"
  kChecksum = 1322,     // "Ena&ble" in "Checksum"
  kPatch = 1323,        // "A&s Patch Code:"
  kLearn = 1324,        // "&Learn"
  kAvailable = 1325,    // "A&vailable:"
  kInUse = 1326,        // "&In Use:"
  kLengthLabel = 1328,
  kPerPageLabel = 1330, kPerLineLabel = 1331, kPatchLabel = 1332, kSizeGroup = 1333, kLimitGroup = 1334,
  kChecksumGroup = 1335, kDirectionGroup = 1336,
  kAvailableLabel = 1337, kInUseLabel = 1338,
  kAnyWidth = 1339,     // "An&y Width"
  kAdd = 1340,          // "&Add->"
  kRemove = 1341,       // "<-&Remove"
  kQuality = 1342,
  kQualityLabel = 1343,
  kUseScanner = 1344,   // "&Use Scanner"
};
enum : UINT {
  kNoType = 11313,       // "Must Select Bar Code or Disable Recognition"
  kNoDirection = 11320,  // "Must Select Search Direction or Disable Recognition"
};
}  // namespace zvdlg::barcode
