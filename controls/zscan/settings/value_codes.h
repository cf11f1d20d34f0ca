#pragma once
// The values that differ between a property and its session setting: the
// rotation flags, the scan mode's code, the colour-mode table, the codes of
// the Kodak option, and which board types the engine lists offer.

#include <span>

#include "windows.h"
#include "zerr.h"

namespace zscan {

inline constexpr ZERR kNoTableRow = -26;

// DeviceRotate 0..3 as the flags 1, 2, 4, 8 and back (another flag gives 0).
DWORD RotationToFlag(LONG rotation);
SHORT FlagToRotation(DWORD flag);

// ScanMode's bits (panel 1, photo 4, line 2, mixed 8, first match in this
// order) as uScanMode's codes 0x8000, 0x1, 0x2, 0x4, and back; 0 when none.
DWORD ScanModeToCode(LONG mode);
SHORT CodeToScanMode(DWORD code);
// A capability mask of uScanMode as ScanMode's bits.
SHORT ScanModeCapsOfCodes(DWORD codes);

// One row of the colour-mode table.
struct ColorModeRow {
  LONG mode;
  DWORD bits_per_sample;
  DWORD samples_per_pixel;
  DWORD color;
};
std::span<const ColorModeRow> ColorModeTable();
// The row of a mode, null without one.
const ColorModeRow* ColorModeRowOf(LONG mode);

// The Kodak option's codes: a property value as its setting's flag and
// back; kNoTableRow for a value without a row.
enum class KodakCode { kImageFilter, kNoiseFilter, kScreening, kPreset };
ZERR KodakToSetting(KodakCode code, LONG value, DWORD* out);
ZERR SettingToKodak(KodakCode code, DWORD value, LONG* out);

// Whether an engine record of board type `code` is offered: a board with
// an I/O base and interrupt (no bit 0x1000) in both lists; of those
// without, only 0x1303 and 0x910F, and only as the master.
bool EngineListed(DWORD code, bool master);

}  // namespace zscan
