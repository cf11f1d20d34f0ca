#pragma once
// The values that read and write the image-source module's settings, each
// through its conversion.

#include "values.h"

namespace zvrscan {

// Module settings the parameters reach.
namespace setting {
constexpr DWORD kDuplex = 1;          // bDuplex
constexpr DWORD kDpi = 2;             // srGet.modes.dpi
constexpr DWORD kSize = 3;            // srGet.modes.size
constexpr DWORD kSource = 4;          // srGet.modes.source
constexpr DWORD kDirection = 6;       // srGet.modes.direction
constexpr DWORD kTimeout = 9;         // uScanTimeout
constexpr DWORD kPreScan = 10;        // uPreScan
constexpr DWORD kScanBatch = 12;      // bScanBatch
constexpr DWORD kBitsPerSample = 13;  // dwScanBitsPerSamp
constexpr DWORD kSampPerPixel = 14;   // dwScanSampPerPixel
constexpr DWORD kConfigStr = 23;      // szConfigStr
constexpr DWORD kPaperWidth = 24;     // dwScanPaperWidth
constexpr DWORD kPaperHeight = 25;    // dwScanPaperHeight
constexpr DWORD kBoardName = 1025;    // board.szName
constexpr DWORD kScannerStatus = 1052;  // nScannerStatus
constexpr DWORD kWrenEnable = 0x801;  // bWrenEnable
constexpr DWORD kCropDefeat = 0x81E;  // bWrenCropDefeat
constexpr DWORD kZpmType = 0x8007;    // dwZPMType
constexpr DWORD kActiveDialog = 0x800A;  // uActiveDialog
constexpr DWORD kImage = 0x800B;      // hID
}  // namespace setting

// Declares a module-bound subclass that overrides clone, write and read.
#define ZVR_MODULE_VALUE(Name, Base)                                                          \
  class Name : public Base {                                                                  \
   public:                                                                                    \
    using Base::Base;                                                                         \
    std::unique_ptr<ZValue> clone() const override { return std::make_unique<Name>(*this); } \
    void write(ModuleLink& module) override;                                                  \
    void read(ModuleLink& module) override;                                                   \
  }

ZVR_MODULE_VALUE(Z_DPI, ZRationalValue);
ZVR_MODULE_VALUE(Z_PageSize, ZStringValue);
ZVR_MODULE_VALUE(Z_BPS, ZLongValue);
ZVR_MODULE_VALUE(Z_SPP, ZLongValue);
ZVR_MODULE_VALUE(Z_ScanType, ZLongValue);
ZVR_MODULE_VALUE(Z_XPosition, ZLongValue);
ZVR_MODULE_VALUE(Z_YPosition, ZLongValue);
ZVR_MODULE_VALUE(Z_ImageWidth, ZLongValue);
ZVR_MODULE_VALUE(Z_ImageLength, ZLongValue);
ZVR_MODULE_VALUE(Z_MoreSettings, ZLongValue);
ZVR_MODULE_VALUE(Z_PageSizeDetect, ZLongValue);
ZVR_MODULE_VALUE(ZTimeOut, ZLongValue);
ZVR_MODULE_VALUE(ZFeeders, ZLongValue);

#undef ZVR_MODULE_VALUE

}  // namespace zvrscan
