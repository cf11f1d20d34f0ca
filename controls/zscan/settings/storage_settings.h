#pragma once
// The settings of the storage session that the scan control uses.

#include "windows.h"

namespace zscan::storage {

constexpr DWORD kDialogFilter = 1;  // szFileOpenDlgFilter
constexpr DWORD kActiveFilter = 2;  // uActiveFilter
constexpr DWORD kActiveFilterMax = 3;
constexpr DWORD kDiskFilter = 4;  // bDiskFilter
constexpr DWORD kDocFilter = 5;   // bDocFilter
constexpr DWORD kLabel = 8;       // szLabel
constexpr DWORD kDefaultExt = 11;  // szStgDefExt
constexpr DWORD kCompression = 13;  // dwfCompression
constexpr DWORD kCopyOptions = 15;  // dwCopyOptions
constexpr DWORD kLabelSize = 12;

}  // namespace zscan::storage
