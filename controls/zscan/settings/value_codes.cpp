// The value codes of the settings transfer.

#include "settings/value_codes.h"

#include <iterator>

namespace {

// The columns are mode, bits per sample, samples per pixel and the colour flag. ColorModeRowOf
// compares the whole mode, so a combination such as 3 has no row.
constexpr zscan::ColorModeRow kColorModes[] = {
    {1, 1, 1, 0},   // bitonal
    {2, 4, 2, 0},   // 16M colour
    {4, 4, 1, 1},   // 256 colour
    {8, 4, 1, 0},   // 256 gray
    {16, 2, 1, 0},  // 16 gray
};

struct ModeCode {
  LONG mode;
  DWORD code;
};
// In the order of the first match both ways.
constexpr ModeCode kModeCodes[] = {{1, 0x8000}, {4, 0x1}, {2, 0x2}, {8, 0x4}};

// In these three arrays the index is the property value and the element is the setting's flag. The
// order is part of the mapping: screening value 1 is flag 16, not 2.
constexpr DWORD kImageFilterFlags[] = {1, 2, 4, 8};
constexpr DWORD kNoiseFilterFlags[] = {1, 2, 4};
constexpr DWORD kScreeningFlags[] = {1, 16, 2, 4, 8, 32, 64, 128, 256, 512};
constexpr LONG kPresetCount = 18;

std::span<const DWORD> flags_of(zscan::KodakCode code) {
  switch (code) {
    case zscan::KodakCode::kImageFilter:
      return kImageFilterFlags;
    case zscan::KodakCode::kNoiseFilter:
      return kNoiseFilterFlags;
    case zscan::KodakCode::kScreening:
      return kScreeningFlags;
    default:
      // The preset has no flags; both converters handle it before they come here. An empty span
      // makes every lookup end in kNoTableRow.
      return {};
  }
}

}  // namespace

namespace zscan {

// The range test also guards the shift, which is undefined for a negative count. 3 gives 8; 4 and
// -1 give 0.
DWORD RotationToFlag(LONG rotation) { return rotation >= 0 && rotation <= 3 ? 1u << rotation : 0; }

SHORT FlagToRotation(DWORD flag) {
  switch (flag) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

DWORD ScanModeToCode(LONG mode) {
  for (const ModeCode& m : kModeCodes) {
    // Table order decides when several bits are set: mode 6 holds 4 and 2 and gives 0x1, the code
    // of 4.
    if ((mode & m.mode) != 0) return m.code;
  }
  return 0;
}

SHORT CodeToScanMode(DWORD code) {
  for (const ModeCode& m : kModeCodes) {
    if ((code & m.code) != 0) return static_cast<SHORT>(m.mode);
  }
  return 0;
}

SHORT ScanModeCapsOfCodes(DWORD codes) {
  SHORT caps = 0;
  for (const ModeCode& m : kModeCodes) {
    // Unlike CodeToScanMode this collects every match: 0x8005 gives 1 | 4 | 8 = 13.
    if ((codes & m.code) != 0) caps = static_cast<SHORT>(caps | m.mode);
  }
  return caps;
}

std::span<const ColorModeRow> ColorModeTable() { return kColorModes; }

const ColorModeRow* ColorModeRowOf(LONG mode) {
  for (const ColorModeRow& row : kColorModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

ZERR KodakToSetting(KodakCode code, LONG value, DWORD* out) {
  if (code == KodakCode::kPreset) {
    // Presets are shifted by one: 0 to 17 become 1 to 18. On a refusal *out is not written.
    if (value < 0 || value >= kPresetCount) return kNoTableRow;
    *out = static_cast<DWORD>(value + 1);
    return 0;
  }
  const std::span<const DWORD> flags = flags_of(code);
  // The negative test must precede the cast, which would turn -1 into a huge index.
  if (value < 0 || static_cast<size_t>(value) >= flags.size()) return kNoTableRow;
  *out = flags[static_cast<size_t>(value)];
  return 0;
}

ZERR SettingToKodak(KodakCode code, DWORD value, LONG* out) {
  if (code == KodakCode::kPreset) {
    if (value < 1 || value > static_cast<DWORD>(kPresetCount)) return kNoTableRow;
    *out = static_cast<LONG>(value) - 1;
    return 0;
  }
  const std::span<const DWORD> flags = flags_of(code);
  for (size_t i = 0; i < flags.size(); ++i) {
    // The flag must match as a whole, so a combination such as 3 has no row. Screening flag 16
    // gives 1.
    if (flags[i] == value) {
      *out = static_cast<LONG>(i);
      return 0;
    }
  }
  return kNoTableRow;
}

bool EngineListed(DWORD code, bool master) {
  // 0x2303 lacks the bit and is offered in both lists; 0x1303 has it and needs master.
  if ((code & 0x1000) == 0) return true;
  return master && (code == 0x1303 || code == 0x910F);
}

}  // namespace zscan
