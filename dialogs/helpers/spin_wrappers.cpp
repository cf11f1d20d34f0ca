// The message wrappers of the spin control.

#include "internal.h"

using namespace zd;

// The limits travel as two messages, lower first, so between them the spin holds the new lower
// limit with the old upper one. Neither answer is looked at.
ZERR ZDSpinSetRange(HWND spin, LONG lower, LONG upper) {
  send(spin, ZDS_SETMIN, 0, lower);
  send(spin, ZDS_SETMAX, 0, upper);
  return ZERR_OK;
}

ZERR ZDSpinGetRange(HWND spin, LONG* lower, LONG* upper) {
  if (lower == nullptr || upper == nullptr) return ZERR_BAD_POINTER;
  *lower = static_cast<LONG>(send(spin, ZDS_GETMIN));
  *upper = static_cast<LONG>(send(spin, ZDS_GETMAX));
  return ZERR_OK;
}

ZERR ZDSpinSetPos(HWND spin, LONG value) {
  // An answer of -1 is taken as a refusal, except when -1 is itself the value being set.
  if (send(spin, ZDS_SETPOS, 0, value) == -1 && value != -1) return ZERR_BAD_VALUE;
  return ZERR_OK;
}

ZERR ZDSpinGetPos(HWND spin, LONG* value) {
  if (value == nullptr) return ZERR_BAD_POINTER;
  *value = static_cast<LONG>(send(spin, ZDS_GETPOS));
  return ZERR_OK;
}

ZERR ZDSpinSetUnits(HWND spin, WORD units) {
  send(spin, ZDS_SETUNITS, units);
  return ZERR_OK;
}

ZERR ZDSpinGetUnits(HWND spin, WORD* units) {
  if (units == nullptr) return ZERR_BAD_POINTER;
  const LRESULT answer = send(spin, ZDS_GETUNITS);
  // The full answer is compared before it is narrowed to a WORD; 0x10001 would otherwise be cut
  // down to 1 and pass as a unit. On failure the caller's variable keeps its old content.
  if (answer != 1 && answer != 2 && answer != 4) return kBadUnit;
  *units = static_cast<WORD>(answer);
  return ZERR_OK;
}

// Both messages are sent before either answer is judged, so ZERR_BAD_VALUE doesn't mean that the
// format is unchanged: one half may have been accepted.
ZERR ZDSpinSetFormat(HWND spin, LONG digits, LONG decimals) {
  const auto d = static_cast<LONG>(send(spin, ZDS_SETDIGITS, static_cast<WPARAM>(digits)));
  const auto p = static_cast<LONG>(send(spin, ZDS_SETDECIMALS, static_cast<WPARAM>(decimals)));
  return d == -1 || p == -1 ? ZERR_BAD_VALUE : ZERR_OK;
}

ZERR ZDSpinGetFormat(HWND spin, LONG* digits, LONG* decimals) {
  if (digits == nullptr || decimals == nullptr) return ZERR_BAD_POINTER;
  *digits = static_cast<LONG>(send(spin, ZDS_GETDIGITS));
  *decimals = static_cast<LONG>(send(spin, ZDS_GETDECIMALS));
  return ZERR_OK;
}
