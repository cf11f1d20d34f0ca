#pragma once
// The settings the scripted board module holds: those of the board module
// reached through the scheduler's group 0x100F, by their number in that
// group, with what a get with argument -1 answers and the values a set may
// take.

#include <array>

#include "win/types.h"

namespace scripted {

enum class Kind : BYTE {
  kBool,    // 0 or 1, with a capability
  kNumber,  // 32 bits
  kWord,    // 16 bits
  kText,    // `size` bytes with the terminator
  kFlags,   // 32 bits with a capability word (the value's bits unless the script gives one)
};

struct BoardSetting {
  WORD id;
  const char* name;  // also the key of the script's [Values] and [Capabilities]
  Kind kind;
  DWORD value = 0;       // default
  LONG minimum = 0;      // minimum == maximum: any value
  LONG maximum = 0;
  DWORD size = 4;        // texts: the buffer the board fills
  const char* text = nullptr;
};

inline constexpr BoardSetting kBoardSettings[] = {
    {0x0001, "bDuplex", Kind::kBool},
    {0x0002, "srGet.modes.dpi", Kind::kFlags, 8},
    {0x0003, "srGet.modes.size", Kind::kFlags, 128},
    {0x0004, "srGet.modes.source", Kind::kFlags, 1},
    {0x0006, "srGet.modes.direction", Kind::kFlags, 1},
    {0x0009, "uScanTimeout", Kind::kNumber, 10, 0, 60},
    {0x000A, "uPreScan", Kind::kNumber, 3, 0, 6},
    {0x000C, "bScanBatch", Kind::kBool},
    {0x000D, "dwScanBitsPerSamp", Kind::kFlags, 1},
    {0x000E, "dwScanSampPerPixel", Kind::kFlags, 1},
    {0x0017, "szConfigStr", Kind::kText, 0, 0, 0, 256, ""},
    {0x0018, "dwScanPaperWidth", Kind::kNumber},
    {0x0019, "dwScanPaperHeight", Kind::kNumber},
    {0x0401, "board.szName", Kind::kText, 0, 0, 0, 81, ""},
    {0x0413, "wFujitZoomHorz", Kind::kWord, 100, 25, 800},
    {0x0414, "wFujitZoomVert", Kind::kWord, 100, 25, 800},
    {0x041B, "bFujitZoomEnable", Kind::kBool},
    {0x041C, "nScannerStatus", Kind::kNumber},
    {0x041D, "dwfScanRotateAngle", Kind::kNumber, 1},
    {0x041E, "bScanRotateEnable", Kind::kBool},
    {0x041F, "dwHdwrIPConv", Kind::kNumber},
    {0x0420, "bHdwrIPConv", Kind::kBool},
    {0x0421, "bScanJobStarted", Kind::kBool},
    {0x0801, "bWrenEnable", Kind::kBool},
    {0x0803, "bWrenGrayscaleDeskew", Kind::kBool},
    {0x0804, "bWrenAutoPageSize", Kind::kBool},
    {0x0805, "bWrenFoldedCorner", Kind::kBool},
    {0x0806, "dwWrenFoldedCorner", Kind::kNumber},
    {0x0807, "bWrenAcceleratedScan", Kind::kBool},
    {0x0808, "dwWrenHighlight", Kind::kNumber},
    {0x0809, "dwWrenMidtone", Kind::kNumber},
    {0x080A, "dwWrenShadow", Kind::kNumber},
    {0x080B, "dwWrenContrast", Kind::kNumber},
    {0x080C, "dwWrenBrightness", Kind::kNumber},
    {0x080D, "bWrenRescan", Kind::kBool},
    {0x080E, "nWrenRotateAngle", Kind::kNumber},
    {0x080F, "bWrenRotateEnable", Kind::kBool},
    {0x0810, "nWrenRotateAngleDetectedDeg", Kind::kNumber},
    {0x0811, "bWrenContrastLowTrapEnable", Kind::kBool},
    {0x0812, "dwWrenContrastLowTrapLimit", Kind::kNumber},
    {0x0813, "bWrenBrightnessLowTrapEnable", Kind::kBool},
    {0x0814, "dwWrenBrightnessLowTrapLimit", Kind::kNumber},
    {0x0815, "dwWrenBrightnessDetected", Kind::kNumber},
    {0x0816, "dwWrenContrastDetected", Kind::kNumber},
    {0x0817, "nWrenGammaDetected", Kind::kNumber},
    {0x0818, "nWrenFoldDetected", Kind::kNumber},
    {0x0819, "nWrenTrapMode", Kind::kNumber, 0, 0, 3},
    {0x081A, "bWrenRescanFirstPageOnly", Kind::kBool},
    {0x081B, "bScanFrontSide", Kind::kBool},
    {0x081C, "hIDImagePush", Kind::kNumber},
    {0x081E, "bWrenCropDefeat", Kind::kBool},
    {0x081F, "bWrenAutoBrightness", Kind::kBool},
    {0x0820, "bWrenAutoContrast", Kind::kBool},
    {0x0821, "bWrenFlushBack", Kind::kBool},
    {0x0822, "bWrenBlankPageDetect", Kind::kBool},
    {0x0823, "nWrenBlankPageValue", Kind::kNumber},
    {0x0825, "dwWrenImageWidth", Kind::kNumber},
    {0x0826, "dwWrenImageHeight", Kind::kNumber},
    {0x0834, "szWrenVersionString", Kind::kText, 0, 0, 0, 48, "Wren 1.00"},
    {0x0835, "szWrenSerialNumber", Kind::kText, 0, 0, 0, 24, "00000000"},
};

}  // namespace scripted
