#pragma once
// Settings objects (IPLSettings): every option of the library's processing
// operations, and the results and timings those operations report back, as
// numbered properties. Each property's name is also its key when the object
// is saved to or loaded from an INI section.
//
// Types: b... booleans (any nonzero value is stored as 1), n... signed,
// u... unsigned, dw... 32-bit words or flag sets; ...Time properties are the
// elapsed milliseconds of the last such operation. The block properties
// (clipLineHInfo, clipLineVInfo, BarInfo, clipPickRect, clipZoneClip) are
// arrays of records, one record an index, filled by the library's operations;
// they have no default and never travel through an INI file.

#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// A clip rectangle: top line, left column, width, height; a width or height
// of 0 reaches the image's edge.
typedef struct IPLClipRect {
  LONG top;
  LONG left;
  LONG width;
  LONG height;
} IPLClipRect;
static_assert(sizeof(IPLClipRect) == 16);

// One barcode found: an opaque record of the library's barcode reader.
typedef struct IPLBarInfo {
  BYTE bytes[276];
} IPLBarInfo;
static_assert(sizeof(IPLBarInfo) == 276);

// Settings properties. Ranges marked "range" are enforced on set; "stated"
// ranges are reported by the property's description only.
enum IPLSettingsProperty : DWORD {
  // Scaling, fitting and display.
  IPLS_bHorzEmphasis = 120,
  IPLS_bVertEmphasis = 121,
  IPLS_bScaleToGray = 122,
  IPLS_nHorzScaleN = 123,  // requested ratio N / M, range 1 to 255, default 1
  IPLS_nHorzScaleM = 124,
  IPLS_nVertScaleN = 125,
  IPLS_nVertScaleM = 126,
  IPLS_uRotation = 127,  // flags 0xF: 1, 2, 4, 8 quarter-turn codes; default 1
  IPLS_bFillReverse = 128,
  IPLS_dwBltRop = 129,
  IPLS_nHorzScaleNAct = 130,  // ratio applied, range 1 to 255, default 1
  IPLS_nHorzScaleMAct = 131,
  IPLS_nVertScaleNAct = 132,
  IPLS_nVertScaleMAct = 133,
  IPLS_bFitWidth = 134,
  IPLS_bFitHeight = 135,
  IPLS_bFitWindow = 136,
  IPLS_bFillWindow = 137,
  IPLS_nScaleWidth = 138,
  IPLS_nScaleHeight = 139,
  IPLS_bScaleImage = 140,
  IPLS_bScaleIAEnable = 141,  // only 0: no capability
  IPLS_nScaleContrast = 143,    // stated -128 to 127
  IPLS_nScaleBrightness = 144,  // stated -128 to 127
  IPLS_bScaleEnableBrtCon = 145,
  IPLS_bScaleWinGEnable = 146,  // only 0: no capability
  IPLS_nScaleGrayBpp = 148,     // range 2 to 4, default 4
  IPLS_bPalDevice = 149,        // the screen is a palette device
  IPLS_bDisplayGlobalPal = 150,
  IPLS_bDisplayGlobalPal2 = 151,  // the same value as 150
  IPLS_nScalePrinterGamma = 152,  // stated 0 to 100, default 50
  // Border, speck and streak removal.
  IPLS_bBorderRemove = 200,
  IPLS_nBorderNoiseWidth = 201,  // range 0 to 50, default 5
  IPLS_dwBorderTime = 202,
  IPLS_bSpecRemove = 210,
  IPLS_nSpecWidth = 211,   // range 0 to 32, default 3
  IPLS_nSpecHeight = 212,  // range 0 to 32, default 3
  IPLS_dwSpecsRemoved = 213,
  IPLS_dwSpecCandidates = 214,
  IPLS_dwSpecTime = 215,
  IPLS_bStreakRemove = 216,
  IPLS_nStreakWidth = 217,  // range 0 to 10, default 1
  // Skew.
  IPLS_bSkewDetect = 250,
  IPLS_bSkewCorrect = 251,
  IPLS_uSkewMinAngle = 252,  // default 1
  IPLS_uSkewMaxAngle = 253,  // default 100
  IPLS_bSkewFound = 254,
  IPLS_bSkewCorrected = 255,
  IPLS_nSkewAngle = 256,
  IPLS_dwSkewOptions = 257,
  IPLS_dwSkewDetectTime = 258,
  IPLS_dwSkewCorrectTime = 259,
  IPLS_bSkewHorz = 260,
  IPLS_uSkewPitch = 261,
  // Shade.
  IPLS_bShadeFind = 280,
  IPLS_nShadeDotWidth = 281,
  IPLS_nShadeDotHeight = 282,
  IPLS_nShadeThreshold = 283,
  IPLS_nShadeMinWidth = 284,
  IPLS_nShadeMinHeight = 285,
  IPLS_nShadeNumRegions = 286,
  IPLS_bShadeRemove = 287,
  IPLS_bShadeShowRegions = 288,
  IPLS_nShadeHorzAdjust = 289,
  IPLS_nShadeVertAdjust = 290,
  IPLS_dwShadeRemoveTime = 291,
  IPLS_dwShadeFindTime = 292,
  // Horizontal lines.
  IPLS_bLineHRemove = 300,
  IPLS_nLineHMinLength = 301,  // default 200
  IPLS_nLineHMaxHeight = 302,  // default 20
  IPLS_nLineHMaxGap = 303,     // default 2
  IPLS_nLineHEdgeClean = 304,  // default 2
  IPLS_nLineHCharMaxWidth = 305,
  IPLS_nLineHCharMinHeight = 306,
  IPLS_dwLineHRemoveTime = 307,
  IPLS_uLineHNumLines = 308,
  IPLS_clipLineHInfo = 309,  // block of 500 IPLClipRect
  // Vertical lines.
  IPLS_bLineVRemove = 340,
  IPLS_nLineVMinHeight = 341,  // default 200
  IPLS_nLineVMaxWidth = 342,   // default 20
  IPLS_nLineVMaxGap = 343,     // default 2
  IPLS_nLineVEdgeClean = 344,  // default 2
  IPLS_nLineVCharMaxWidth = 345,
  IPLS_nLineVCharMinHeight = 346,
  IPLS_dwLineVRemoveTime = 347,
  IPLS_uLineVNumLines = 348,
  IPLS_clipLineVInfo = 349,  // block of 500 IPLClipRect
  // Patch code.
  IPLS_bPatchDetect = 360,
  IPLS_uPatchXOffset = 361,
  IPLS_bPatchFound = 362,
  IPLS_uPatchCode = 363,
  IPLS_dwPatchDetectTime = 364,
  // Barcode.
  IPLS_bBarReadEnable = 400,
  IPLS_bBarLearnEnable = 401,
  IPLS_uBarType = 402,    // default 1
  IPLS_uBarWidth = 403,   // default 3
  IPLS_uBarHeight = 404,  // default 40
  IPLS_uBarMinNumChar = 405,
  IPLS_bBarRatio2To1 = 406,
  IPLS_uBarAngle = 407,       // default 1
  IPLS_uBarPerPageMax = 408,  // default 1
  IPLS_uBarPerLineMax = 409,  // default 1
  IPLS_uBarNumFound = 410,
  IPLS_BarInfo = 411,  // block of 64 IPLBarInfo
  IPLS_dwBarReadTime = 412,
  IPLS_uBarLength = 413,
  // Copy, dithering and thresholds.
  IPLS_uLinesDecomped = 520,
  IPLS_dwCompDataOffset = 522,
  IPLS_uBitonalThreshold = 523,  // range 0 to 255, default 128
  IPLS_dwLocVariationThr = 524,
  IPLS_dwStrokeWidthThr = 525,
  IPLS_dwCopyOptions = 550,    // default 4
  IPLS_dwBitonalDither = 551,  // flags 0x1F, default 4
  IPLS_dwGrayDither = 552,     // flags 0x3, default 2
  IPLS_bQuant2Pass = 553,      // default 1
  IPLS_dwColorDither = 554,    // flags 0x1, default 1
  // Pick rectangle and zone blanking.
  IPLS_bPickRectEnabled = 620,
  IPLS_clipPickRect = 621,  // block of one IPLClipRect
  IPLS_dwPickRectTime = 622,
  IPLS_bZoneBlankEnabled = 650,
  IPLS_bZoneBlankWhite = 651,
  IPLS_dwZoneBlankTime = 652,
  IPLS_clipZoneClip = 655,  // block of one IPLClipRect
  // Timings of the processing driver and rotation; the filter.
  IPLS_dwElapTime = 700,
  IPLS_dwRotateTime = 701,
  IPLS_bFilterEnable = 750,
  IPLS_dwFilterAlgorithm = 751,  // default 1
  IPLS_dwFilterTime = 752,
};

// IPLSettingsOpen: a new settings object with every default. -108 for a null
// out pointer, -9 when memory is short, or the status of building the
// property table.
ZEXPORT ZERR WINAPI IPLSettingsOpen(HIPLSETTINGS* settings);

// IPLSettingsDefault: every property back to its default (blocks keep their
// records); bPalDevice says whether the screen is a palette device. -16 for
// a bad handle.
ZEXPORT ZERR WINAPI IPLSettingsDefault(HIPLSETTINGS settings);

// IPLSettingsClose: frees the object. -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLSettingsClose(HIPLSETTINGS settings);

// IPLSettingsCopy: copies every property, blocks included, from `source` to
// `destination`. -16 when either handle is bad.
ZEXPORT ZERR WINAPI IPLSettingsCopy(HIPLSETTINGS source, HIPLSETTINGS destination);

// IPLSettingsSet / IPLSettingsGet: one property, element `index` (a record of
// a block property), as the settings tables define it (ZCLSETSet and
// ZCLSETGet): -26 outside an enforced range, -33 outside an allowed set or a
// capability, -25 unknown id, -158 bad index; negative indexes address the
// property's description. A block record is passed by address with its size.
// -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLSettingsSet(HIPLSETTINGS settings, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZEXPORT ZERR WINAPI IPLSettingsGet(HIPLSETTINGS settings, DWORD id, LONG index, LPVOID value, DWORD size);

// IPLSettingsIniWrite / IPLSettingsIniRead: every property but the blocks as
// one key per name, decimal numbers, in section `section` of `iniFile`. A key
// that is missing keeps the current value. -16 for a bad handle; the
// settings-table and profile statuses otherwise (-32502 for a null file or
// section).
ZEXPORT ZERR WINAPI IPLSettingsIniWrite(HIPLSETTINGS settings, LPCSTR iniFile, LPCSTR section);
ZEXPORT ZERR WINAPI IPLSettingsIniRead(HIPLSETTINGS settings, LPCSTR iniFile, LPCSTR section);
