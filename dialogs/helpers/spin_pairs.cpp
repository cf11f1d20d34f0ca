// Edit boxes paired with a spin: writing a value with its limits into both,
// reading the typed value back, and following the spin's steps and the
// edit's loss of focus.

#include "internal.h"

using namespace zd;

namespace zd {

// The search has no length to go by, so the searched column must end with ZD_END. An unknown id
// yields that end row and not an error: in a table of two pairs, ZDFindSpinPair then reports index
// 2. When an id occurs twice, the first row wins.
const ZDSpinPair& pair_row(const ZDSpinPair* table, INT id, bool bySpin) {
  const ZDSpinPair* row = table;
  for (; (bySpin ? row->spinId : row->editId) != ZD_END; ++row) {
    if ((bySpin ? row->spinId : row->editId) == id) break;
  }
  return *row;
}

// Only metric units need a conversion; for other units the value passes through unchanged and the
// call cannot fail. from_shown is the way back, and the two must test the same unit.
ZERR to_shown(DWORD units, LONG value, LONG* shown) {
  if (units != ZD_UNITS_METRIC) {
    *shown = value;
    return ZERR_OK;
  }
  return ZCLConvertENGLISHtoMETRIC(value, shown);
}

ZERR from_shown(DWORD units, LONG shown, LONG* value) {
  if (units != ZD_UNITS_METRIC) {
    *value = shown;
    return ZERR_OK;
  }
  return ZCLConvertMETRICtoENGLISH(shown, value);
}

}  // namespace zd

namespace {

// The limits of a pair as the user sees them.
ZERR shown_limits(DWORD units, LONG* minimum, LONG* maximum) {
  // The limits are replaced in place. Each is passed by value as well as by address, so the
  // conversion still has its input when it writes the result.
  if (ZERR status = to_shown(units, *minimum, minimum)) return status;
  return to_shown(units, *maximum, maximum);
}

// What the spin knows of its pair: its format, limits and value.
struct SpinView {
  ZDNumberFormat format{};
  LONG lower = 0;
  LONG upper = 0;
  LONG value = 0;
};

// The results can be ignored here, because these getters fail only on a null pointer and are given
// the addresses of members.
SpinView view_of(HWND spin) {
  SpinView v;
  ZDSpinGetFormat(spin, &v.format.digits, &v.format.decimals);
  ZDSpinGetRange(spin, &v.lower, &v.upper);
  ZDSpinGetPos(spin, &v.value);
  return v;
}

}  // namespace

ZERR ZDFindSpinPair(const ZDSpinPair* table, INT id, BOOL bySpin, INT* out) {
  if (table == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  *out = static_cast<INT>(&pair_row(table, id, bySpin != 0) - table);
  return ZERR_OK;
}

ZERR ZDFindRangePair(const ZDSpinPair* table, INT id, BOOL bySpin, INT* out) {
  return ZDFindSpinPair(table, id, bySpin, out);
}

// Moves a value from the caller's units into both controls of a pair. The spin keeps the shown
// units from then on, which is why ZDSpinNotify and ZDEditKillFocus work without any conversion.
ZERR ZDSetSpinNumber(HWND dialog, LONG minimum, LONG maximum, INT spinId, LONG value, const ZDSpinPair* table,
                     DWORD units) {
  if (table == nullptr) return ZERR_NULL;
  HWND spin = GetDlgItem(dialog, spinId);
  if (spin == 0) return boxed(kCorrupt);
  // Tested before the conversion, while value and limits are all still in the caller's units.
  if (value < minimum || value > maximum) return ZERR_BAD_PARAM;
  const ZDSpinPair& row = pair_row(table, spinId, true);
  ZDSpinSetFormat(spin, row.digits, row.decimals);
  if (ZERR status = shown_limits(units, &minimum, &maximum)) return status;
  if (ZERR status = to_shown(units, value, &value)) return status;
  // All conversions are done by now, so one that fails leaves the range, the position and the edit
  // as they were; only the format has been set.
  ZDSpinSetRange(spin, minimum, maximum);
  ZDSpinSetPos(spin, value);
  const ZDNumberFormat format = format_of(row);
  if (ZERR status = ZDSetItemNumber(dialog, row.editId, value, &format, minimum, maximum)) return status;
  // Equal limits, such as 5 and 5, leave the user nothing to choose.
  if (minimum == maximum) {
    ZDEnableItem(dialog, row.editId, FALSE);
    ZDEnableItem(dialog, spinId, FALSE);
  }
  return ZERR_OK;
}

// The edit, not the spin, is the source of the value. The limits are converted first because the
// typed number is in shown units, and only the accepted number is converted back.
ZERR ZDGetSpinNumber(HWND dialog, LONG minimum, LONG maximum, INT spinId, const ZDSpinPair* table, DWORD units,
                     DWORD, LONG* out) {
  if (table == nullptr) return ZERR_NULL;
  if (out == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = shown_limits(units, &minimum, &maximum)) return status;
  const ZDSpinPair& row = pair_row(table, spinId, true);
  const ZDNumberFormat format = format_of(row);
  LONG shown = 0;
  if (ZERR status = ZDGetItemNumber(dialog, row.editId, &format, minimum, maximum, 0, &shown)) return status;
  return from_shown(units, shown, out);
}

// Keeps the edit in step with its spin after a button press. The message counts as handled even
// when nothing is done, and problems with the typed text end quietly with ZERR_OK, so a caller
// can't learn of them from the status.
ZERR ZDSpinNotify(HWND dialog, WPARAM wParam, LPARAM lParam, const ZDSpinPair* table, BOOL* handled) {
  if (table == nullptr || handled == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  const auto spinId = static_cast<INT>(LOWORD(wParam));
  const WORD code = HIWORD(lParam);
  if ((code != ZDS_CODE_FIRST && code != ZDS_CODE_SECOND) || spinId == 0) return ZERR_OK;
  HWND spin = GetDlgItem(dialog, spinId);
  const ZDSpinPair& row = pair_row(table, spinId, true);
  HWND edit = GetDlgItem(dialog, row.editId);
  if (spin == 0 || edit == 0) return ZERR_OK;
  const SpinView v = view_of(spin);
  LONG value = v.value;
  // An edit the user hasn't touched simply takes over the spin's position. Once something was
  // typed, that position is out of date and the step has to start from the text: with 12 typed and
  // the first button of a spin that isn't reversed, up is false and the result is 11.
  if (send(edit, EM_GETMODIFY)) {
    if (ZDGetItemNumber(dialog, row.editId, &v.format, v.lower, v.upper, 0, &value) != ZERR_OK) return ZERR_OK;
    // The typed value steps the way the spin's own value steps: the first
    // button goes up on a reversed spin and down otherwise.
    const bool reversed = send(spin, ZDS_GETREVERSE) != 0;
    const bool up = (code == ZDS_CODE_FIRST) == reversed;
    value += up ? 1 : -1;
  }
  ZDSpinSetPos(spin, value);
  if (ZDSetItemNumber(dialog, row.editId, value, &v.format, v.lower, v.upper) != ZERR_OK) return ZERR_OK;
  // The text now matches the spin, so the next step may use the spin's position again. The early
  // returns above leave the flag set, and the typed text is then read again next time.
  send(edit, EM_SETMODIFY, FALSE);
  // Posted and not sent, so the dialog gets to it only after this notification has returned.
  PostMessageA(dialog, WM_SETFOCUS, static_cast<WPARAM>(edit), 0);
  return ZERR_OK;
}

// Brings the spin in line with what was typed once the edit is left. Other notifications of the
// edit are reported as handled without touching either control.
ZERR ZDEditKillFocus(HWND dialog, WPARAM wParam, LPARAM, const ZDSpinPair* table, BOOL* handled) {
  if (table == nullptr || handled == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  if (HIWORD(wParam) != EN_KILLFOCUS) return ZERR_OK;
  const ZDSpinPair& row = pair_row(table, static_cast<INT>(LOWORD(wParam)), false);
  HWND spin = GetDlgItem(dialog, row.spinId);
  if (spin == 0) return kCorrupt;
  const SpinView v = view_of(spin);
  LONG value = v.value;
  if (ZERR status = ZDGetItemNumber(dialog, row.editId, &v.format, v.lower, v.upper, 0, &value)) return status;
  // Writing the number back puts the typed text into the spin's format. The spin moves only after
  // both calls succeed, so a refused entry leaves its position alone.
  if (ZERR status = ZDSetItemNumber(dialog, row.editId, value, &v.format, v.lower, v.upper)) return status;
  ZDSpinSetPos(spin, value);
  SendDlgItemMessageA(dialog, row.editId, EM_SETMODIFY, FALSE, 0);
  return ZERR_OK;
}
