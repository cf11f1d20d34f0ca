// Level combos: fixed levels plus a custom percentage in an edit and spin
// pair.

#include "internal.h"

using namespace zd;

namespace {

// Where each level bit stands on the 0 to 100 scale; any other value is 50.
struct LevelPoint {
  // Compared as a whole value, so two bits together match no row.
  LONG bit;
  LONG percent;
};
constexpr LevelPoint kLevelPoints[] = {
    {0x1, 0}, {0x2, 14}, {0x4, 28}, {0x8, 42}, {0x10, 57}, {0x20, 71}, {0x40, 86}, {0x80, 100}, {0x100, 50},
};
constexpr LONG kMiddle = 50;
constexpr LONG kPercentMost = 100;
constexpr LONG kDefaultLevel = 0x200;  // the pair starts at the middle
// A custom value carries its percentage in this low byte, beside ZD_LEVEL_CUSTOM.
constexpr LONG kPercentBits = 0xFF;

}  // namespace

// Maps 0x8 to 42, while 0x3 or 0x200 matches no row and gives 50.
LONG ZDUnitIndex(LONG value) {
  for (const LevelPoint& p : kLevelPoints) {
    if (p.bit == value) return p.percent;
  }
  return kMiddle;
}

ZERR ZDSetChoiceOrNumber(HINSTANCE instance, HWND dialog, LONG value, DWORD mask, INT spinId, INT editId,
                         const ZDSpinPair* table, INT combo, const ZDChoice* levels) {
  if (value & kDefaultLevel) {
    if (ZERR status = ZDSetSpinNumber(dialog, 0, kPercentMost, spinId, kMiddle, table, 0)) return status;
    // Any other bits that came with the default bit are dropped here, so the combo is asked for
    // 0x200 alone.
    value = kDefaultLevel;
  }
  const bool custom = (value & ZD_LEVEL_CUSTOM) != 0;
  const LONG percent = custom ? value & kPercentBits : ZDUnitIndex(value);
  if (ZERR status = ZDSetSpinNumber(dialog, 0, kPercentMost, spinId, percent, table, 0)) return status;
  // The combo is matched on the bare custom flag, because its row holds no percentage.
  if (ZERR status = ZDFillComboMasked(instance, dialog, combo, levels, mask, custom ? ZD_LEVEL_CUSTOM : value)) {
    return status;
  }
  // The edit and spin can be used only while the custom level is chosen.
  ZDEnableItem(dialog, editId, custom);
  ZDEnableItem(dialog, spinId, custom);
  return ZERR_OK;
}

// Reverses ZDSetChoiceOrNumber: a custom choice with 35 in the spin pair comes back as
// ZD_LEVEL_CUSTOM | 35, and a fixed level as its own value. On failure *out is left as it was.
ZERR ZDGetChoiceOrNumber(HINSTANCE instance, HWND dialog, DWORD, INT spinId, const ZDSpinPair* table, INT combo,
                         const ZDChoice* levels, LONG* out) {
  if (out == nullptr || table == nullptr) return ZERR_BAD_POINTER;
  LONG choice = 0;
  if (ZERR status = ZDGetComboChoice(instance, dialog, combo, levels, &choice)) return status;
  if (choice == ZD_LEVEL_CUSTOM) {
    LONG percent = 0;
    if (ZERR status = ZDGetSpinNumber(dialog, 0, kPercentMost, spinId, table, 0, 0, &percent)) return status;
    choice |= percent;
  }
  *out = choice;
  return ZERR_OK;
}
