#pragma once
// The settings object: one block, its fields in this order (34200 bytes).
// The library's operations read and write the fields directly; callers go
// through the numbered properties (ipl/settings.h).

#include <array>

#include "ipl/settings.h"

namespace imglib {

struct IPLSettings {
  static constexpr DWORD kTag = IPL_TAG_SETTINGS;
  DWORD tag;

  // Border, speck and streak removal.
  BOOL bBorderRemove;
  LONG nBorderNoiseWidth;
  DWORD dwBorderTime;
  BOOL bSpecRemove;
  LONG nSpecWidth;
  LONG nSpecHeight;
  DWORD dwSpecsRemoved;
  DWORD dwSpecCandidates;
  DWORD dwSpecTime;
  BOOL bStreakRemove;
  LONG nStreakWidth;

  // Scaling, fitting and display.
  BOOL bHorzEmphasis;
  BOOL bVertEmphasis;
  BOOL bScaleToGray;
  BOOL bFillReverse;
  BOOL bFitWidth;
  BOOL bFitHeight;
  BOOL bFitWindow;
  BOOL bFillWindow;
  LONG nHorzScaleN;
  LONG nHorzScaleM;
  LONG nVertScaleN;
  LONG nVertScaleM;
  LONG nHorzScaleNAct;
  LONG nHorzScaleMAct;
  LONG nVertScaleNAct;
  LONG nVertScaleMAct;
  LONG nScaleWidth;
  LONG nScaleHeight;
  DWORD uRotation;
  DWORD dwBltRop;
  BOOL bScaleImage;
  BOOL bScaleIAEnable;
  DWORD capScaleIAEnable;
  LONG nScaleContrast;
  LONG nScaleBrightness;
  LONG nScalePrinterGamma;
  BOOL bScaleEnableBrtCon;
  BOOL bScaleWinGEnable;
  DWORD capScaleWinGEnable;
  LONG nScaleGrayBpp;
  BOOL bPalDevice;
  BOOL bDisplayGlobalPal;
  DWORD reserved1;

  // Skew.
  BOOL bSkewDetect;
  BOOL bSkewCorrect;
  UINT uSkewMinAngle;
  UINT uSkewMaxAngle;
  BOOL bSkewFound;
  BOOL bSkewCorrected;
  LONG nSkewAngle;
  DWORD dwSkewOptions;
  DWORD dwSkewDetectTime;
  DWORD dwSkewCorrectTime;
  BOOL bSkewHorz;
  UINT uSkewPitch;

  // Shade.
  BOOL bShadeFind;
  LONG nShadeDotWidth;
  LONG nShadeDotHeight;
  LONG nShadeThreshold;
  LONG nShadeMinWidth;
  LONG nShadeMinHeight;
  LONG nShadeNumRegions;
  BOOL bShadeRemove;
  BOOL bShadeShowRegions;
  LONG nShadeHorzAdjust;
  LONG nShadeVertAdjust;
  DWORD dwShadeRemoveTime;
  DWORD dwShadeFindTime;

  // Horizontal lines.
  BOOL bLineHRemove;
  LONG nLineHMinLength;
  LONG nLineHMaxHeight;
  LONG nLineHMaxGap;
  LONG nLineHEdgeClean;
  LONG nLineHCharMaxWidth;
  LONG nLineHCharMinHeight;
  DWORD dwLineHRemoveTime;
  UINT uLineHNumLines;
  std::array<IPLClipRect, 500> clipLineHInfo;

  // Vertical lines, and the total time of a processing run.
  BOOL bLineVRemove;
  LONG nLineVMinHeight;
  LONG nLineVMaxWidth;
  LONG nLineVMaxGap;
  LONG nLineVEdgeClean;
  LONG nLineVCharMaxWidth;
  LONG nLineVCharMinHeight;
  DWORD dwLineVRemoveTime;
  UINT uLineVNumLines;
  DWORD dwElapTime;
  std::array<IPLClipRect, 500> clipLineVInfo;

  // Rotation and barcode.
  DWORD dwRotateTime;
  BOOL bBarReadEnable;
  BOOL bBarLearnEnable;
  UINT uBarType;
  UINT uBarWidth;
  UINT uBarHeight;
  UINT uBarLength;
  UINT uBarMinNumChar;
  BOOL bBarRatio2To1;
  UINT uBarAngle;
  UINT uBarPerPageMax;
  UINT uBarPerLineMax;
  UINT uBarNumFound;
  DWORD dwBarReadTime;
  std::array<IPLBarInfo, 64> BarInfo;

  // Pick rectangle, patch code, filter and zone blanking.
  BOOL bPickRectEnabled;
  IPLClipRect clipPickRect;
  DWORD dwPickRectTime;
  BOOL bPatchDetect;
  UINT uPatchXOffset;
  DWORD dwPatchDetectTime;
  BOOL bPatchFound;
  UINT uPatchCode;
  BOOL bFilterEnable;
  DWORD dwFilterAlgorithm;
  DWORD dwFilterTime;
  BOOL bZoneBlankEnabled;
  BOOL bZoneBlankWhite;
  DWORD dwZoneBlankTime;
  IPLClipRect clipZoneClip;

  // Copy, dithering and thresholds.
  DWORD dwCopyOptions;
  DWORD dwBitonalDither;
  DWORD dwGrayDither;
  DWORD dwColorDither;
  UINT uLinesDecomped;
  BOOL bQuant2Pass;
  DWORD dwCompDataOffset;
  UINT uBitonalThreshold;
  DWORD dwLocVariationThr;
  DWORD dwStrokeWidthThr;
};
static_assert(sizeof(IPLSettings) == 34200);

// The live settings object behind a handle, or null.
IPLSettings* deref_settings(HIPLSETTINGS handle);

}  // namespace imglib
