#pragma once
// The table-driven dialog procedure's steps. Callbacks of a page's control
// table call ZDDlgCommand for the default handling of their control, and
// ZDDlgReload after they changed settings directly.

#include "frame/frame.h"

namespace zvdlg {

// WM_INITDIALOG: -108 for a null request; the table's version; keeps the
// request, loads the controls, runs the init callback and centres the
// dialog. Any failure ends the dialog with it.
ZERR ZDDlgInit(HWND dialog, WPARAM wParam, LPARAM lParam, BOOL* handled);
// -108 for a null table, -4 for a version other than 1.
ZERR ZDDlgCheckVersion(const ZDControlTable* table);
// Fills every control from its setting: -108 without a request or table,
// -18 without a session; a setting the session does not know disables its
// control; -24 for a row kind or setting type outside the tables.
ZERR ZDDlgLoad(HWND dialog);
ZERR ZDDlgReload(HWND dialog);
// Writes every control to its setting; the first failing write stops the
// save and is returned (the rows before it stay written).
ZERR ZDDlgSave(HWND dialog);
// The row of a control id, or null.
const ZDControlRow* ZDDlgFindRow(const ZDControlTable* table, INT controlId);
// WM_COMMAND: the row's callback, else ZDDlgCommand.
ZERR ZDDlgDispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
// The default command handling: OK saves (a failed save keeps the dialog
// open, in a status box) and ends with 0 once the end callback agrees;
// Cancel ends with -52 once the end callback agrees; pair rows follow their
// spins, edits and trackbars; a level row enables its number for "Percent".
ZERR ZDDlgCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
// WM_HSCROLL and WM_VSCROLL: a trackbar row follows its trackbar; rows of
// other kinds are not called.
ZERR ZDDlgScroll(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
// WM_DESTROY: frees the request's working block.
ZERR ZDDlgDestroy(HWND dialog, BOOL* handled);

}  // namespace zvdlg
