// Edit boxes paired with a trackbar, and the trackbar messages they use.

#include "internal.h"

using namespace zd;

namespace {

// What the trackbar knows of its pair: its limits and position.
struct TrackView {
  // These are in the units shown to the user, as ZDSetRangeNumber converts before it sets the
  // trackbar.
  LONG lower = 0;
  LONG upper = 0;
  LONG position = 0;
};

TrackView view_of(HWND trackbar) {
  TrackView v;
  ZDRangeGetLimits(trackbar, &v.lower, &v.upper);
  ZDRangeGetPos(trackbar, &v.position);
  return v;
}

// Leaves out the codes above it: TB_TOP, TB_BOTTOM and TB_ENDTRACK.
constexpr WPARAM kLastScrollCode = TB_THUMBTRACK;

}  // namespace

// Both limits travel as 16-bit words in one LPARAM, so they have to fit in that size.
ZERR ZDRangeSetLimits(HWND trackbar, LONG minimum, LONG maximum) {
  send(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
  return ZERR_OK;
}

ZERR ZDRangeGetLimits(HWND trackbar, LONG* minimum, LONG* maximum) {
  if (minimum == nullptr || maximum == nullptr) return ZERR_BAD_POINTER;
  *minimum = static_cast<LONG>(send(trackbar, TBM_GETRANGEMIN));
  *maximum = static_cast<LONG>(send(trackbar, TBM_GETRANGEMAX));
  return ZERR_OK;
}

ZERR ZDRangeSetPos(HWND trackbar, LONG value) {
  // -1 counts as a failure unless it is the very position asked for.
  if (send(trackbar, TBM_SETPOS, TRUE, value) == -1 && value != -1) return ZERR_BAD_VALUE;
  return ZERR_OK;
}

ZERR ZDRangeGetPos(HWND trackbar, LONG* value) {
  if (value == nullptr) return ZERR_BAD_POINTER;
  *value = static_cast<LONG>(send(trackbar, TBM_GETPOS));
  return ZERR_OK;
}

// Digits go in the high word and decimals in the low one: 5 and 2 are kept as 0x00050002. This
// takes up the window's user data, so nothing else may store there.
ZERR ZDSetWindowWordPair(HWND window, WORD digits, WORD decimals) {
  SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(static_cast<DWORD>(MAKELONG(decimals, digits))));
  return ZERR_OK;
}

ZERR ZDGetWindowWordPair(HWND window, WORD* digits, WORD* decimals) {
  if (digits == nullptr || decimals == nullptr) return ZERR_BAD_POINTER;
  const auto pair = static_cast<DWORD>(GetWindowLongPtrA(window, GWLP_USERDATA));
  *digits = HIWORD(pair);
  *decimals = LOWORD(pair);
  return ZERR_OK;
}

ZERR ZDSetRangeNumber(HWND dialog, LONG minimum, LONG maximum, INT trackbarId, LONG value, const ZDSpinPair* table,
                      DWORD units) {
  if (table == nullptr) return ZERR_NULL;
  HWND trackbar = GetDlgItem(dialog, trackbarId);
  if (trackbar == 0) return boxed(kCorrupt);
  // Checked in the caller's units, before the conversion below replaces all three numbers.
  if (value < minimum || value > maximum) return ZERR_BAD_PARAM;
  const ZDSpinPair& row = pair_row(table, trackbarId, true);
  ZDSetWindowWordPair(trackbar, static_cast<WORD>(row.digits), static_cast<WORD>(row.decimals));
  if (ZERR status = to_shown(units, minimum, &minimum)) return status;
  if (ZERR status = to_shown(units, maximum, &maximum)) return status;
  if (ZERR status = to_shown(units, value, &value)) return status;
  // Limits go first, because a trackbar holds its position within the range it has at that moment.
  ZDRangeSetLimits(trackbar, minimum, maximum);
  ZDRangeSetPos(trackbar, value);
  const ZDNumberFormat format = format_of(row);
  if (ZERR status = ZDSetItemNumber(dialog, row.editId, value, &format, minimum, maximum)) return status;
  // Compared after conversion, so limits that become equal in shown units also count. There is
  // nothing to choose then, and both controls are disabled; a later wider range does not enable
  // them here.
  if (minimum == maximum) {
    ZDEnableItem(dialog, row.editId, FALSE);
    ZDEnableItem(dialog, trackbarId, FALSE);
  }
  return ZERR_OK;
}

ZERR ZDGetRangeNumber(HWND dialog, LONG minimum, LONG maximum, INT trackbarId, const ZDSpinPair* table,
                      DWORD units, DWORD unused, LONG* out) {
  return ZDGetSpinNumber(dialog, minimum, maximum, trackbarId, table, units, unused, out);
}

// Answers a trackbar scroll by bringing the edit into line. Once the pointers are accepted the
// message counts as handled, even when nothing is done.
ZERR ZDRangeNotify(HWND dialog, WPARAM code, HWND trackbar, const ZDSpinPair* table, BOOL* handled) {
  if (table == nullptr || handled == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  if (LOWORD(code) > kLastScrollCode) return ZERR_OK;
  const ZDSpinPair& row = pair_row(table, GetDlgCtrlID(trackbar), true);
  HWND edit = GetDlgItem(dialog, row.editId);
  if (edit == 0) return ZERR_OK;
  const ZDNumberFormat format = format_of(row);
  const TrackView v = view_of(trackbar);
  LONG value = v.position;
  // Text typed since the last update wins over the trackbar: with 40 typed and the thumb moved to
  // 12, both end at 40. If the text can't be read, edit and trackbar are left alone.
  if (send(edit, EM_GETMODIFY) &&
      ZDGetItemNumber(dialog, row.editId, &format, v.lower, v.upper, 0, &value) != ZERR_OK) {
    return ZERR_OK;
  }
  ZDRangeSetPos(trackbar, value);
  if (ZDSetItemNumber(dialog, row.editId, value, &format, v.lower, v.upper) != ZERR_OK) return ZERR_OK;
  // With the flag clear, the next scroll takes the trackbar's position again.
  send(edit, EM_SETMODIFY, FALSE);
  // Posted, not sent, so that the dialog gets it after this notification has returned.
  PostMessageA(dialog, WM_SETFOCUS, static_cast<WPARAM>(edit), 0);
  return ZERR_OK;
}

// When the user leaves the edit, its number is read, clamped to the trackbar's limits, written
// back in the pair's format and given to the trackbar. Other edit notifications are marked handled
// and ignored.
ZERR ZDRangeKillFocus(HWND dialog, WPARAM wParam, LPARAM, const ZDSpinPair* table, BOOL* handled) {
  if (table == nullptr || handled == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  if (HIWORD(wParam) != EN_KILLFOCUS) return ZERR_OK;
  // The message names the edit, so the row is looked up by edit id here and not by trackbar id.
  const ZDSpinPair& row = pair_row(table, static_cast<INT>(LOWORD(wParam)), false);
  HWND trackbar = GetDlgItem(dialog, row.spinId);
  if (trackbar == 0) return kCorrupt;
  const ZDNumberFormat format = format_of(row);
  const TrackView v = view_of(trackbar);
  LONG value = v.position;
  if (ZERR status = ZDGetItemNumber(dialog, row.editId, &format, v.lower, v.upper, 0, &value)) return status;
  if (ZERR status = ZDSetItemNumber(dialog, row.editId, value, &format, v.lower, v.upper)) return status;
  ZDRangeSetPos(trackbar, value);
  SendDlgItemMessageA(dialog, row.editId, EM_SETMODIFY, FALSE, 0);
  return ZERR_OK;
}
