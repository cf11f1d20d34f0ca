#pragma once
// The scan modes of the scanner record: the attribute that carries each on
// an attribute scanner, the setting that holds its capability, and where a
// block scanner's 136-byte block keeps its value and its capability.

#include <cstddef>
#include <cstring>
#include <iterator>

#include "session/session.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {

struct ModeItem {
  WORD item;
  size_t offset;  // in ZVScannerModes
  size_t width;
  DWORD capId;    // the setting whose capability word holds the mode's capability; 0 none
  size_t blockValue;
  size_t blockCap;
};

// In the order the scanner takes them.
inline constexpr ModeItem kModeItems[] = {
    {1, offsetof(ZVScannerModes, dpi), 4, ZVS_srGet_modes_dpi, 40, 68},
    {2, offsetof(ZVScannerModes, size), 4, ZVS_srGet_modes_size, 44, 72},
    {5, offsetof(ZVScannerModes, source), 2, ZVS_srGet_modes_source, 48, 76},
    {6, offsetof(ZVScannerModes, destination), 2, ZVS_srGet_modes_destination, 50, 78},
    {7, offsetof(ZVScannerModes, direction), 2, ZVS_srGet_modes_direction, 52, 80},
    {8, offsetof(ZVScannerModes, density), 2, ZVS_srGet_modes_density, 54, 82},
    {9, offsetof(ZVScannerModes, contrast), 2, ZVS_srGet_modes_contrast, 56, 84},
    {10, offsetof(ZVScannerModes, data_type), 2, ZVS_srGet_modes_data_type, 58, 86},
    {11, offsetof(ZVScannerModes, function), 4, ZVS_srGet_modes_function_1, 60, 88},
    {12, offsetof(ZVScannerModes, dither), 2, ZVS_srGet_modes_dither, 64, 92},
    {13, offsetof(ZVScannerModes, spare), 2, 0, 66, 94},
};
static_assert(std::size(kModeItems) == 11);

// Offsets of the block's other members.
inline constexpr size_t kBlockType = 0, kBlockTypeName = 2, kBlockModel = 14, kBlockModelName = 16,
                        kBlockWidth = 36, kBlockHeight = 38, kBlockBoardFunctions = 126;

// The function capability: the capability word of the function bits.
inline constexpr DWORD kFunctionCapId = ZVS_srGet_modes_function_1;

inline DWORD mode_value(const ZVScannerModes& m, const ModeItem& row) {
  DWORD v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&m) + row.offset, row.width);
  return v;
}
inline void set_mode_value(ZVScannerModes& m, const ModeItem& row, DWORD v) {
  std::memcpy(reinterpret_cast<BYTE*>(&m) + row.offset, &v, row.width);
}

}  // namespace zrq::scanner
