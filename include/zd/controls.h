#pragma once
// Dialog control helpers: enabling, showing and centring, window and control
// texts, combo and list boxes filled from tables of string ids, check boxes
// and radio groups driven by tables, fixed-point numbers as edit text,
// warning boxes, string loading and the file common dialogs.
//
// A "status box" below is a warning box with the text of the status that is
// returned (ZDStatusBox), so the user sees, for -4, "Internal data
// corruption". Routines that refill a combo or list box turn its redraw off
// for the work and on again afterwards, and invalidate it, also when they
// fail after finding it.

#include <windows.h>

#include "zerr.h"

// The helpers are linked into the file that uses them and are not exported
// from it.
#define ZDAPI extern "C"

// The value that ends a control-id list and a choice table.
#define ZD_END (-1)

struct ZDModuleDialogRequest;

// A row of a choice table: a value (mostly a single bit, so that a
// capability mask selects rows) and the string id of its text. The table
// ends with a row whose value is ZD_END. The value 0 is offered whatever the
// mask; 0x8000 is the custom number of a level combo (zd/pairs.h).
typedef struct ZDChoice {
  LONG value;
  UINT stringId;
} ZDChoice;

// A row of a button table: a value and the id of the check box or radio
// button that stands for it. Ends with a row whose value is ZD_END.
typedef struct ZDButtonChoice {
  LONG value;
  INT controlId;
} ZDButtonChoice;

// A fixed-point number: `digits` before the decimal point and `decimals`
// (0 to 3) after it. The value 1250 with 2 decimals is the text "12.50". The
// longest text is digits + decimals + 1 characters with decimals, `digits`
// without; edit controls are limited to it.
typedef struct ZDNumberFormat {
  LONG digits;
  LONG decimals;
} ZDNumberFormat;

// ---- Items ------------------------------------------------------------------

// Enables the control when `enable` is non-zero; disables it (only when it
// is enabled) otherwise. -25 when the control is missing (no box).
ZDAPI ZERR ZDEnableItem(HWND dialog, INT id, BOOL enable);
// ZDEnableItem on each id of a list ended by ZD_END; stops at the first
// failure. -32502 for a null list.
ZDAPI ZERR ZDEnableItems(HWND dialog, const INT* ids, BOOL enable);
// Shows the control without activating it, or hides it. -4 and a status box
// when it is missing.
ZDAPI ZERR ZDShowItem(HWND dialog, INT id, BOOL show);
// ZDShowItem on each id of a list ended by ZD_END. -108 for a null list.
ZDAPI ZERR ZDShowItems(HWND dialog, const INT* ids, BOOL show);
// Centres the window on the reference window, or on the screen when it is
// 0; the left and top edges never go below 0. Moves without repainting.
// -55 when the move fails.
ZDAPI ZERR ZDCenterWindow(HWND window, HWND reference);

// ---- Texts ------------------------------------------------------------------

// Sets a window's text; an empty text leaves it as it is. -24 not a window,
// -108 a text that cannot be read.
ZDAPI ZERR ZDSetWindowText(HWND window, LPCSTR text);
// Reads a window's text into the buffer of `size` bytes; always 0.
ZDAPI ZERR ZDGetWindowText(HWND window, LPSTR buffer, INT size);
// Sets a control's text. -24 when the text cannot be read or the control is
// missing. ZDSetItemText2 is the same routine and ZDSetItemText3 forwards to
// it; ZDSetEditText forwards to ZDSetItemText.
ZDAPI ZERR ZDSetItemText(HWND dialog, INT id, LPCSTR text);
ZDAPI ZERR ZDSetItemText2(HWND dialog, INT id, LPCSTR text);
ZDAPI ZERR ZDSetItemText3(HWND dialog, INT id, LPCSTR text);
ZDAPI ZERR ZDSetEditText(HWND dialog, INT id, LPCSTR text);
// Reads at most size - 1 characters of a control's text. -24 when the buffer
// is not writable for `size` bytes or the control is missing.
ZDAPI ZERR ZDGetItemText(HWND dialog, INT id, LPSTR buffer, INT size);
// ZDGetItemText of an edit control. -108 null buffer; -4 and a status box
// when the control is missing.
ZDAPI ZERR ZDGetEditText(HWND dialog, INT id, LPSTR buffer, INT size);
// Sets the window's text to `first`, one blank and `second`. -32506 when
// that is longer than 255 characters (nothing changes).
ZDAPI ZERR ZDSetCaption(HWND window, LPCSTR first, LPCSTR second);

// ---- Combo boxes and list boxes ---------------------------------------------
// Routines that load strings take the instance of the file whose string
// table holds them. A string missing from it ends a filling routine with -4
// (and a status box) after the rows added so far.

// The text of the combo's selection, else its edit text, cut to size - 1
// characters. -4 and a status box when the combo is missing.
ZDAPI ZERR ZDGetComboText(HWND dialog, INT combo, LPSTR buffer, INT size);
// The value of the first row whose text equals (without regard to case) the
// first 64 characters of the combo's text; 0 when none does or the table is
// empty. -108 for a null table or out.
ZDAPI ZERR ZDGetComboChoice(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, LONG* out);
// Refills the combo with the text of every row whose value shares a bit with
// `mask` or is 0, selects the row whose value is `current`, and enables the
// combo when it offers more than one row (disables it otherwise). -4 and a
// status box when the combo is missing, the table is empty, or no added row
// has the value `current` (the combo is then filled without selection).
ZDAPI ZERR ZDFillComboMasked(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, DWORD mask,
                             LONG current);
// Refills the combo with every row, each value as the item's data, selects
// the first item whose data is `current` (none when no row has it), and
// enables the combo when it holds more than one row. -4 and a status box
// when the combo is missing.
ZDAPI ZERR ZDFillComboData(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, LONG current);
// The data of the selected item, of item 0 when nothing is selected. -24
// missing combo, -108 null out, -1 when the combo holds no item.
ZDAPI ZERR ZDGetComboData(HWND dialog, INT combo, LONG* out);
// Refills a list box with the texts of a list (each ended by a NUL, the list
// by an empty text). -4 and a status box when the list is missing.
// ZDFillListStrings2 is the same routine.
ZDAPI ZERR ZDFillListStrings(HWND dialog, INT list, LPCSTR strings);
ZDAPI ZERR ZDFillListStrings2(HWND dialog, INT list, LPCSTR strings);
// Refills a multiple-selection list box with the rows whose value shares a
// bit with `shown`, each value as item data, selects those sharing a bit
// with `selected`, and enables the list when it has a row (disables it
// otherwise). -4 and a status box when the list is missing.
ZDAPI ZERR ZDFillListMasked(HINSTANCE instance, HWND dialog, INT list, const ZDChoice* table, DWORD selected,
                            DWORD shown);
// Refills a list box with the rows whose value shares a bit with `mask`,
// values as item data, and enables it when a row was added. -24 for a null
// dialog or table, -4 and a status box when the list is missing.
ZDAPI ZERR ZDFillListFlags(HINSTANCE instance, HWND dialog, INT list, const ZDChoice* table, DWORD mask);
// The OR of the data of the selected items. -24 missing list, -108 null out,
// -1 when an item's data or the selection cannot be read.
ZDAPI ZERR ZDGetListSelMask(HWND dialog, INT list, DWORD* out);
// The OR of the data of all items. -24 missing list, -108 null out, -1 when
// an item's data cannot be read.
ZDAPI ZERR ZDGetListAllMask(HWND dialog, INT list, DWORD* out);
// The index of the first row with the value, -1 when there is none. -108
// for a null table or out.
ZDAPI ZERR ZDFindChoice(const ZDChoice* table, LONG value, INT* out);

// ---- Buttons ----------------------------------------------------------------

// Checks or unchecks the button, then ZDEnableItem with `enable`. -4 and a
// status box when it is missing.
ZDAPI ZERR ZDSetCheck(HWND dialog, INT id, BOOL enable, BOOL checked);
// The button's check state. -4 when it is missing (no box), -108 null out.
ZDAPI ZERR ZDGetCheck(HWND dialog, INT id, DWORD* out);
// For each row: ZDSetCheck, enabled when the row's value shares a bit with
// `mask`, checked when it equals `selected`. -24 (no button touched) unless
// `selected` has exactly one bit and `mask` is not 0; -108 null table.
ZDAPI ZERR ZDSetCheckGroup(HWND dialog, const ZDButtonChoice* table, DWORD mask, LONG selected);
// For each row: ZDSetCheck enabled, checked when the value equals
// `current`. -108 null table.
ZDAPI ZERR ZDSetRadioGroup(HWND dialog, const ZDButtonChoice* table, LONG current);
// The value of the first checked button in table order, 0 when none is.
// -108 null table or out, -24 null dialog.
ZDAPI ZERR ZDGetRadioGroup(HWND dialog, const ZDButtonChoice* table, LONG* out);

// ---- Numbers as text --------------------------------------------------------
// Numbers are written and read with "." as decimal point and "," between
// thousands whatever the user's locale.

// The text of `value` in the format. -24 unless minimum <= value <= maximum
// and `size` holds the format's longest text and its terminator; -108 null
// buffer or format.
ZDAPI ZERR ZDNumberToText(LPSTR buffer, const ZDNumberFormat* format, LONG minimum, LONG maximum, LONG value,
                          INT size);
// Parses a text into a value of the format, clamped to [minimum, maximum].
// The parser's failure is returned; -108 for a null argument.
ZDAPI ZERR ZDTextToNumber(LPCSTR text, const ZDNumberFormat* format, LONG minimum, LONG maximum, LONG* out);
// Limits the edit control to the format's longest text and writes the value
// into it. A value outside the limits gives -24 and leaves the text as it
// is; -24 also when the control is missing.
ZDAPI ZERR ZDSetItemNumber(HWND dialog, INT id, LONG value, const ZDNumberFormat* format, LONG minimum,
                           LONG maximum);
// Reads at most 80 characters of the control's text as a number of the
// format, clamped to [minimum, maximum]. -108 null out or format, -24
// missing control.
ZDAPI ZERR ZDGetItemNumber(HWND dialog, INT id, const ZDNumberFormat* format, LONG minimum, LONG maximum,
                           DWORD unused, LONG* out);
// Rewrite a number's separators in place to the fixed "." and ",". -108 for
// a text that cannot be read.
ZDAPI ZERR ZDLocalizeNumber(LPSTR text);
ZDAPI ZERR ZDDelocalizeNumber(LPSTR text);
// The decimal point "." and the thousands separator ",". -108 null out.
ZDAPI ZERR ZDDecimalChar(CHAR* out);
ZDAPI ZERR ZDThousandsChar(CHAR* out);

// ---- Messages and strings ---------------------------------------------------

// The warning sound (MB_ICONEXCLAMATION); 0.
ZDAPI ZERR ZDBeep(void);
// ZDBeep, then a message box owned by the active window with the text, the
// system's caption and the exclamation icon; 0.
ZDAPI ZERR ZDWarningBox(LPCSTR text);
// ZDWarningBox with string `id` (at most 255 characters) of the request's
// module instance. -4 when the string is missing, -108 null request.
ZDAPI ZERR ZDWarningBoxId(const ZDModuleDialogRequest* request, UINT id);
// ZDWarningBox with the status's text; nothing when no text can be had.
ZDAPI void ZDStatusBox(ZERR status);
// Copies string `id` of the instance's table (read through 255 characters,
// so at most 254 of a longer one) into the buffer when its length is at most
// size - 1. -24 for a zero id, size or instance; -108 null buffer; -4 and a
// status box when the string is missing or longer.
ZDAPI ZERR ZDLoadString(HINSTANCE instance, UINT id, LPSTR buffer, INT size);

// ---- File dialogs -----------------------------------------------------------

// Asks for a file to open: the owner, the file buffer (the proposed name in,
// the chosen path out) and its size, the file-title buffer and its size, the
// initial folder, the filter pairs (double-NUL ended), the default extension
// and OFN_ flags. 0 when the user chose a file, else ZDCommDlgStatus (-52
// when cancelled). -108 for a null file or title buffer.
ZDAPI ZERR ZDOpenFileDialog(HWND owner, LPSTR file, DWORD fileSize, LPSTR title, DWORD titleSize,
                            LPCSTR initialDir, LPCSTR filter, LPCSTR defaultExt, DWORD flags);
// The same for a file to save; -108 also for a null initial folder or filter.
ZDAPI ZERR ZDSaveFileDialog(HWND owner, LPSTR file, DWORD fileSize, LPSTR title, DWORD titleSize,
                            LPCSTR initialDir, LPCSTR filter, LPCSTR defaultExt, DWORD flags);
// The status of the thread's last common dialog: 0 (cancelled) -52, size
// errors -32506, initialisation and resource errors -32251, memory errors
// -10, printer errors -129, no printer -32441, a bad file name -134, any
// other code -1.
ZDAPI ZERR ZDCommDlgStatus(void);
