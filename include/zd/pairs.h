#pragma once
// Numeric edit pairs: an edit control with a spin (or a trackbar) beside it,
// kept in step. Values given to and returned by the pair routines are in the
// caller's English unit; the units code 2 shows them, with their limits,
// multiplied by 2.54 at the same fixed-point scale (an inch value becomes a
// centimetre value), any other code shows them as given.

#include "zcl/units.h"
#include "zd/gauge_spin.h"

// A row of a pair table: the spin (or trackbar) id, the edit id and the
// format of the edit's number. The table ends with a row of four ZD_END. A
// lookup gives the first row with the id, or the end row when none has it.
typedef struct ZDSpinPair {
  INT spinId;
  INT editId;
  LONG digits;
  LONG decimals;
} ZDSpinPair;

#define ZD_UNITS_METRIC 2

// The custom entry of a level combo: 0x8000 | p with a percentage p (0 to
// 100) in the low byte.
#define ZD_LEVEL_CUSTOM 0x8000

// The row index of a control, by spin id (bySpin 1) or by edit id (0).
// -108 for a null table or out.
ZDAPI ZERR ZDFindSpinPair(const ZDSpinPair* table, INT id, BOOL bySpin, INT* out);
ZDAPI ZERR ZDFindRangePair(const ZDSpinPair* table, INT id, BOOL bySpin, INT* out);

// Writes a value with its limits into a spin pair: the spin gets the row's
// format, the limits and the value, the edit the value's text; equal limits
// disable both. -32502 null table; -4 and a status box when the spin is
// missing; -24 for a value outside the limits (nothing changes).
ZDAPI ZERR ZDSetSpinNumber(HWND dialog, LONG minimum, LONG maximum, INT spinId, LONG value, const ZDSpinPair* table,
                           DWORD units);
// Reads the edit of a spin pair, clamped to the limits. -32502 null table,
// -108 null out, -24 missing edit.
ZDAPI ZERR ZDGetSpinNumber(HWND dialog, LONG minimum, LONG maximum, INT spinId, const ZDSpinPair* table,
                           DWORD units, DWORD unused, LONG* out);

// Writes a Funit value into a spin pair: inch and centimetre values show the
// row's decimals (value x 10^decimals, cut towards zero), pixels whole
// numbers (format 5, 0); the spin keeps the unit. Limits in another unit
// than the value's open the range (ZDUnitRange). -32502 null table, -4 and a
// status box when the spin is missing, -198 a bad unit.
ZDAPI ZERR ZDSetUnitSpin(HWND dialog, Funit minimum, Funit maximum, INT spinId, Funit value,
                         const ZDSpinPair* table);
// Reads a spin pair's edit as a Funit of the spin's unit, clamped to the
// limits. -108 null out, -32502 null table, -198 a bad unit.
ZDAPI ZERR ZDGetUnitSpin(HWND dialog, Funit minimum, Funit maximum, INT spinId, const ZDSpinPair* table,
                         Funit* out);
// The limits of a control of the unit kind: a Funit limit in that unit
// becomes value x 10^decimals (inches, centimetres; cut towards zero) or the
// whole value (pixels); one in another unit opens the range (a minimum 0, 1
// or -1,000,000 for zero, positive and negative; a maximum 0, 1,000,000 or
// -1). -108 null out or format, -198 a bad unit.
ZDAPI ZERR ZDUnitRange(WORD units, Funit minimum, Funit maximum, const ZDNumberFormat* format, LONG* outMinimum,
                       LONG* outMaximum);

// A spin's WM_COMMAND: steps a value the user typed the way the spin steps
// (up for the first button of a reversed spin) and writes the spin's value
// into the edit. Never fails loudly; sets *handled to 1. -108 null table or
// handled.
ZDAPI ZERR ZDSpinNotify(HWND dialog, WPARAM wParam, LPARAM lParam, const ZDSpinPair* table, BOOL* handled);
// EN_KILLFOCUS of a pair's edit: the typed value clamped to the spin's
// limits goes back into the edit and into the spin. The first failure of
// reading or writing is returned; *handled is 1 for any notification. -108
// null table or handled.
ZDAPI ZERR ZDEditKillFocus(HWND dialog, WPARAM wParam, LPARAM lParam, const ZDSpinPair* table, BOOL* handled);

// The percentage of a level value: 0x1 0, 0x2 14, 0x4 28, 0x8 42, 0x10 57,
// 0x20 71, 0x40 86, 0x80 100, anything else 50.
ZDAPI LONG ZDUnitIndex(LONG value);
// A level combo with its custom-number pair: the combo offers the levels of
// `mask` and selects the value's entry (the custom one for 0x8000 | p); the
// pair shows p, or the level's percentage disabled. 0x200 first sets the
// pair to 50. Failures of the steps are returned.
ZDAPI ZERR ZDSetChoiceOrNumber(HINSTANCE instance, HWND dialog, LONG value, DWORD mask, INT spinId, INT editId,
                               const ZDSpinPair* table, INT combo, const ZDChoice* levels);
// The combo's level; for the custom entry 0x8000 | the pair's value (0 to
// 100). -108 null out or table.
ZDAPI ZERR ZDGetChoiceOrNumber(HINSTANCE instance, HWND dialog, DWORD unused, INT spinId, const ZDSpinPair* table,
                               INT combo, const ZDChoice* levels, LONG* out);

// ---- Trackbar pairs ---------------------------------------------------------

// As ZDSetSpinNumber and ZDGetSpinNumber with a trackbar in place of the
// spin; the row's format is kept in the trackbar's window data.
ZDAPI ZERR ZDSetRangeNumber(HWND dialog, LONG minimum, LONG maximum, INT trackbarId, LONG value,
                            const ZDSpinPair* table, DWORD units);
ZDAPI ZERR ZDGetRangeNumber(HWND dialog, LONG minimum, LONG maximum, INT trackbarId, const ZDSpinPair* table,
                            DWORD units, DWORD unused, LONG* out);
// A trackbar's scroll notification (codes TB_LINEUP to TB_THUMBTRACK): the
// typed value (when the edit was changed) or the trackbar's position goes
// into both controls. Never fails loudly; sets *handled to 1.
ZDAPI ZERR ZDRangeNotify(HWND dialog, WPARAM code, HWND trackbar, const ZDSpinPair* table, BOOL* handled);
// EN_KILLFOCUS of a trackbar pair's edit, as ZDEditKillFocus.
ZDAPI ZERR ZDRangeKillFocus(HWND dialog, WPARAM wParam, LPARAM lParam, const ZDSpinPair* table, BOOL* handled);
// TBM_SETRANGE with redraw; the limits travel as 16-bit words. 0.
ZDAPI ZERR ZDRangeSetLimits(HWND trackbar, LONG minimum, LONG maximum);
ZDAPI ZERR ZDRangeGetLimits(HWND trackbar, LONG* minimum, LONG* maximum);  // -108 null out
// TBM_SETPOS with redraw; -26 when the trackbar answers -1 for another value.
ZDAPI ZERR ZDRangeSetPos(HWND trackbar, LONG value);
ZDAPI ZERR ZDRangeGetPos(HWND trackbar, LONG* value);  // -108 null out
// The digits (high word) and decimals (low word) of a trackbar pair, kept in
// the trackbar's GWLP_USERDATA. Get: -108 null out.
ZDAPI ZERR ZDSetWindowWordPair(HWND window, WORD digits, WORD decimals);
ZDAPI ZERR ZDGetWindowWordPair(HWND window, WORD* digits, WORD* decimals);
