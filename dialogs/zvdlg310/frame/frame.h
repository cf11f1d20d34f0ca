#pragma once
// The frame of the library's own dialogs: what every dialog procedure of the
// library is built on. A dialog procedure follows one pattern:
//
//   INT_PTR CALLBACK SomeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
//     BOOL handled = FALSE;
//     switch (message) {
//       case WM_INITDIALOG: handled = zvdlg::start(dialog, lParam, load); break;   // request, loader, centre
//       case WM_COMMAND:
//         if (LOWORD(wParam) == IDOK) handled = zvdlg::finish_ok(dialog, save);     // saves, then ends with 0
//         else if (LOWORD(wParam) == IDCANCEL) handled = zvdlg::finish_cancel(dialog);  // ends with -52
//         else handled = own_commands(dialog, wParam, lParam);
//         break;
//     }
//     return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
//   }
//
// The request (ZDDialogRequest) is the dialog's DWLP_USER data; strings and
// dialog templates come from the library's instance (zvdlg::instance()).
// Statuses are ZERR values.

#include <windows.h>

#include "zdhelpers.h"
#include "zvdlg310.h"

namespace zvdlg {

// Statuses the frame gives.
constexpr ZERR kCorrupt = -4;            // "Internal data corruption"
constexpr ZERR kCancelled = -52;         // "User cancelled operation"
constexpr ZERR kNotReserved = -112;      // "Resource not reserved"
constexpr ZERR kNotCapable = -232;       // "Feature not available with source"
constexpr ZERR kCannotRun = -32250;      // "Cannot run dialog box"
constexpr ZERR kCannotMake = -32251;     // "Cannot instantiate dialog box"
constexpr ZERR kNullPointer = -32502;    // "Unexpected NULL pointer"
constexpr ZERR kScriptTooLong = -32504;
constexpr ZERR kUnsupported = -32499;    // "Unsupported feature"
constexpr ZERR kLabelTooLong = -31741;

// The help request every dialog answers (sent by the F1 hook).
constexpr UINT kHelpRequest = WM_USER + 4;

// The library's instance: every string and dialog template of the library
// is loaded from it.
HINSTANCE instance();

// The request of a running dialog (its DWLP_USER data), or null.
ZDDialogRequest* request_of(HWND dialog);

// ---- Running a dialog --------------------------------------------------------

// Runs the library's dialog resource modally: -32502 for a request that
// cannot be written, -24 for a negative resource id, -32251 for a procedure
// that is not code, -32250 when the dialog cannot run (no such resource);
// each of these also in a status box. Installs the F1 hook for the run,
// writes the resource id and the caller value into the request and returns
// the dialog's end code.
ZERR ZDRunModal(ZDDialogRequest* request, HWND parent, DLGPROC procedure, LONG resourceId, LPARAM callerValue);

// The F1 hook of a run, kept in the request: 0, or -1 when no hook could be
// set (the run goes on without help). ZDHookRemove: 0.
ZERR ZDHookInstall(ZDDialogRequest* request);
ZERR ZDHookRemove(ZDDialogRequest* request);

// ---- Help and the message tail ------------------------------------------------

// For the help request: WinHelp HELP_CONTEXT with the id of the control that
// has the focus (the dialog's resource id for OK and Cancel), in the help
// file of "Zivra200.ini" [Defaults] "ZVDLG HelpFile" (default "ZVDLG.HLP"),
// or "Endorse HelpPath" (default "ENDORSE.HLP") for the endorser dialogs
// (resources 4200, 4300). 1 when the help was asked; 0 for another message,
// without a focus or when the INI file cannot be read.
BOOL ZDHelpForFocus(HWND dialog, UINT message);
// The 3-D look: the frame's messages are painted by the 3-D library
// (WM_SETTEXT, WM_NCPAINT, WM_NCACTIVATE, with the result in
// DWLP_MSGRESULT), WM_SYSCOLORCHANGE updates its colours, WM_INITDIALOG
// subclasses the controls; 1 for these, 0 for any other message.
BOOL ZDDlg3DMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The tail every dialog procedure of the library returns OR-ed with its own
// handled flag: help, then the 3-D look.
BOOL ZDDefaultMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Presenting from inside a dialog -------------------------------------------

// ZDPresentDialog over the dialog with the running request's caller value,
// caption, version, product and units.
ZERR ZDPresentNested(HWND parent, const ZDDialogRequest* request, HANDLE session, LONG number);

// ---- Texts ----------------------------------------------------------------------

// The make and model joined by a blank, joined to the caption (the dialog's
// own text when the caption is empty) by ZDJoinCaption. 0.
ZERR ZDSetCaptionMakeModel(HWND dialog, LPCSTR caption, LPCSTR make, LPCSTR model);
// Sets "caption - text"; when the two lengths and 4 exceed 199 nothing is
// set and 0 is returned; else ZDSetWindowText's status.
ZERR ZDJoinCaption(HWND window, LPCSTR caption, LPCSTR text);
// Puts the unit word of the units (strings 2048 "in", 2049 "cm", 2050
// "pixels") into the control's text at its "%s". -24 for other units; -31741
// when text and word exceed 255 characters; -4 and a status box when the text
// has no "%s" (the text stays).
ZERR ZDSetUnitLabel(HWND dialog, INT control, DWORD units);
// Shows the library's string in a warning box. -4 when it is missing.
ZERR ZDWarningId(UINT stringId);
// The text of the combo's selected item, else its edit text, cut to size - 1.
// -4 and a status box when the combo is missing; -108 for a null buffer.
ZERR ZDGetComboItemText(HWND dialog, INT control, LPSTR buffer, INT size);

// ---- Session checks and preparation ----------------------------------------------

// bBoardOpen and bReserved are read (a failing read is returned); -112 when
// the source is not reserved; else 0.
ZERR ZDMustBeReserved(HANDLE session);
// False only when the board configuration file is missing.
BOOL ZDAcbCfgPresent();
// *out 1 when the filter takes the engine type: filter 0 or 3; bit 0 and
// type 272 or 273; bit 1 and any other type. -108 for a null out.
ZERR ZDEngineTypeFilter(DWORD filter, DWORD engineType, BOOL* out);
// Makes sure the session's board and source are open for a dialog that
// reads the board: an open board only gives its hBRX; otherwise the board is
// opened (loaded with its default script through the Reset dialog first
// when the open fails), then the disk or scanner source and the tasks.
// *opened is set when this call opened them; a zero hBRX closes the board
// again. -1 for a source of neither kind.
ZERR ZDOpenSourceForDialog(HWND dialog, HANDLE session, DWORD* hBRX, BOOL* opened);
// Loads the board with its default script (kind 5 for a scanner source, 4
// otherwise) through the Reset dialog with the close delay `delay`. -32504
// for a script of more than 3999 bytes.
ZERR ZDResetWithDefaultScript(HANDLE session, HWND parent, LONG delay);
// The module's own dialog: -32499 when the module has none (uActiveDialog's
// maximum is 0), else its result.
ZERR ZDShowModuleDialog(HANDLE module, HWND parent);

// ---- The usual dialog steps --------------------------------------------------------

// WM_INITDIALOG: keeps the request (a null one ends the dialog with
// `missing`), runs the loader (a failure ends the dialog with it), centres
// the dialog. TRUE.
using Loader = ZERR (*)(HWND dialog, ZDDialogRequest& request);
BOOL start(HWND dialog, LPARAM lParam, Loader load, ZERR missing = ZERR_BAD_POINTER);
// OK: the saver writes the controls; only a successful save ends the dialog
// with 0, a failing one is shown in a status box and keeps it open. TRUE.
BOOL finish_ok(HWND dialog, Loader save);
// Cancel: ends the dialog with -52. TRUE.
BOOL finish_cancel(HWND dialog);

}  // namespace zvdlg
