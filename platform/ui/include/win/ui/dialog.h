#pragma once
// Dialog boxes from templates (win/ui/resource.h), the dialog manager and
// the dialog helpers.
//
// A dialog is a window of the class "#32770" (or of the template's class)
// whose procedure calls the dialog procedure and answers for it when it
// answers FALSE. Sizes come in dialog units of the template's font (a
// DS_SETFONT template) or of the system font: x * average width / 4,
// y * height / 8.
//
// DialogBoxParam creates the dialog, sends WM_INITDIALOG with the parameter
// (a TRUE answer focuses the first tab stop), disables the owner, shows the
// dialog and runs a modal loop through IsDialogMessage until EndDialog; then
// it enables the owner, destroys the dialog and returns EndDialog's result.
// Modal loops nest: a dialog started from a dialog runs its own loop inside
// the outer dialog's handler. When the loop has nothing to do it sends
// WM_ENTERIDLE to the owner (unless DS_NOIDLEMSG) and gives the test
// automation (win/ui/automation.h) the dialog; a dialog that nobody drives
// and that has no timer running is cancelled (IDCANCEL), so that a test
// never hangs on it.
//
// IsDialogMessage: Tab and Shift+Tab move among WS_TABSTOP controls (an edit
// control gets its whole text selected), arrows among the controls of a
// WS_GROUP group (checking an auto radio button), Enter presses the default
// button (IDOK when none) unless the focus wants the key, Escape sends
// IDCANCEL, Alt+letter or a letter that the focus does not take presses the
// control whose text (or whose label's text) marks that letter with '&'.
// WM_CLOSE sends IDCANCEL.
// Access keys reach the controls of a shown DS_CONTROL child dialog (a
// property sheet's page) too.
// Left out: dialog menus and classes from templates, DS_CONTROL child
// dialogs nested for tabbing, extended (DIALOGEX) help ids.

#include "win/ui/resource.h"
#include "win/ui/types.h"

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L

#define WC_DIALOG MAKEINTATOM(0x8002)

// Dialog window data (pointer-sized).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 48

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

extern "C" {

// Runs a modal dialog of the template `name` of the module; its EndDialog
// result. -1 (last error set) when the template is missing or the dialog
// cannot be made; 0 for a bad owner.
WINUSERAPI INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINUSERAPI INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const ZwinDialogTemplate* dialog, HWND owner,
                                           DLGPROC proc, LPARAM param);
// Makes a modeless dialog (shown when the template has WS_VISIBLE); 0 on
// failure. The caller's loop passes its messages through IsDialogMessage.
WINUSERAPI HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINUSERAPI HWND CreateDialogIndirectParamA(HINSTANCE instance, const ZwinDialogTemplate* dialog, HWND owner,
                                           DLGPROC proc, LPARAM param);
// Ends a modal dialog with `result` once its procedure returns; for a
// modeless dialog it only hides it. FALSE for a window that is no dialog.
WINUSERAPI BOOL EndDialog(HWND dialog, INT_PTR result);
// The default procedure of dialog windows.
WINUSERAPI LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Handles the dialog keys of a message meant for the dialog or its
// controls; TRUE when it took the message.
WINUSERAPI BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

// The first child with that id (0 with ERROR_CONTROL_ID_NOT_FOUND).
WINUSERAPI HWND GetDlgItem(HWND dialog, int id);
WINUSERAPI int GetDlgCtrlID(HWND control);
WINUSERAPI LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
WINUSERAPI BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
WINUSERAPI UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
WINUSERAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The text read as a decimal number; *ok FALSE when it is none or out of range.
WINUSERAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
WINUSERAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WINUSERAPI UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons from `first` to `last`.
WINUSERAPI BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// The next (or previous) control with WS_TABSTOP that is visible and enabled.
WINUSERAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) control of the control's WS_GROUP group.
WINUSERAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog's font.
WINUSERAPI BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The system font's units: average width in the low word, height in the high.
WINUSERAPI LONG GetDialogBaseUnits(void);

}  // extern "C"

#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SendDlgItemMessage SendDlgItemMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define DialogBoxA(i, n, o, p) DialogBoxParamA(i, n, o, p, 0)
#define DialogBox DialogBoxA
#define CreateDialogA(i, n, o, p) CreateDialogParamA(i, n, o, p, 0)
#define CreateDialog CreateDialogA
