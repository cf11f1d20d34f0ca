#pragma once
// The session settings that the scan control's actions and transfers read
// and write by number (their names as the scanning API gives them).

#include "windows.h"

namespace zscan::session {

constexpr DWORD kBoardOpen = 0x1001001A;         // bBoardOpen
constexpr DWORD kSlaveOpen = 0x1001001B;         // bSlaveOpen
constexpr DWORD kReserved = 0x10010032;          // bReserved
constexpr DWORD kHardware = 0x10010034;          // bHardware
constexpr DWORD kCustomCommand = 0x1001002C;     // bufCustomCmd
constexpr DWORD kCustomResult = 0x1001002D;      // bufCustomRes
constexpr DWORD kCustomDevice = 0x10010046;      // uCustomCmdDevice
constexpr DWORD kCustomBytes = 80;

// Geometry.
constexpr DWORD kPickRectEnabled = 0x1001002F;   // bPickRectEnabled
constexpr DWORD kPickRectEnableBack = 0x10010043;
constexpr DWORD kPickingRect = 0x1001002E;       // PickingRect
constexpr DWORD kPickingRectBack = 0x10010044;   // PickingRectBack
constexpr DWORD kScanPad = 0x100100CF;           // bScanPad
constexpr DWORD kRotationFront = 0x10010064;     // uRotationFront
constexpr DWORD kRotationBack = 0x10010065;      // uRotationBack
constexpr DWORD kFormat = 0x10010035;            // dwFormat
constexpr DWORD kCompKFactor = 0x100100DD;       // uCompKFactor
constexpr DWORD kDeleteFrontSize = 0x10010022;   // dwDeleteFrontSize
constexpr DWORD kDeleteFront = 0x10010020;       // bDeleteFront
constexpr DWORD kDeleteFrontCap = 0x10010021;    // bDeleteFrontCap
constexpr DWORD kDeleteBackSize = 0x10010025;
constexpr DWORD kDeleteBack = 0x10010023;
constexpr DWORD kDeleteBackCap = 0x10010024;
constexpr DWORD kPreScan = 0x100E000A;           // uPreScan
constexpr DWORD kScanTimeout = 0x100E0009;       // wScanTimeout
constexpr DWORD kTimeout = 0x10010015;           // wTimeout
constexpr DWORD kBacksideEnable = 0x10010042;    // bBacksideEnable

// Scan values.
constexpr DWORD kDuplex = 0x100E0001;            // bDuplex
constexpr DWORD kScanDpi = 0x100E0002;           // srGet.modes.dpi
constexpr DWORD kScanSize = 0x100E0003;          // srGet.modes.size
constexpr DWORD kScanSource = 0x100E0004;        // srGet.modes.source
constexpr DWORD kScanDestination = 0x100E0005;   // srGet.modes.destination
constexpr DWORD kScanDirection = 0x100E0006;     // srGet.modes.direction
constexpr DWORD kScanDensity = 0x100E0007;       // srGet.modes.density
constexpr DWORD kScanContrast = 0x100E0008;      // srGet.modes.contrast
constexpr DWORD kBitsPerSample = 0x100E000D;     // dwScanBitsPerSamp
constexpr DWORD kSamplesPerPixel = 0x100E000E;   // dwScanSampPerPixel
constexpr DWORD kSampleColor = 0x100E000F;       // bScanSampColor
constexpr DWORD kManualStart = 0x1001000B;
constexpr DWORD kUnnamedC = 0x1001000C;
constexpr DWORD kUnnamedE = 0x1001000E;
constexpr DWORD kContinuous = 0x1001007A;
constexpr DWORD kScanMode = 0x1001000D;          // uScanMode
constexpr DWORD kScanDither = 0x10010010;        // srGet.modes.dither
constexpr DWORD kDocumentCount = 0x1001013C;     // dwDocumentCount
constexpr DWORD kImageAddress = 0x1001013E;      // szImageAddress
constexpr DWORD kImageAddressBytes = 48;

}  // namespace zscan::session
