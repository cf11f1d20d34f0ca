#pragma once
// ZVDLG310, the dialog library: the settings dialogs of the scanning API,
// presented by number. A caller names a dialog and passes a scanning-API
// handle (usually its session); the library lets the process module that owns
// the feature show its own dialog when it has one, checks that the source is
// capable of the feature, and runs its own dialog modally on the caller's
// thread.
//
//   zvdlg/request.h        the record every library dialog receives, and the
//                          table-driven pages' control tables
//
// Every dialog ends with 0 after OK and -52 ("User cancelled operation")
// after Cancel; callers treat -52 as "cancelled", not as an error.

#include "zvdlg/request.h"

// Dialog numbers of ZDPresentDialog (the library's dialog table).
enum ZDDialogNumber : LONG {
  ZD_DLG_SCANNER = 1,          // Scanner Properties
  ZD_DLG_ABOUT = 2,
  ZD_DLG_SELECT_SCANNER = 3,
  ZD_DLG_ENGINE_CONFIG = 4,
  ZD_DLG_BARCODE = 5,
  ZD_DLG_ANNOTATION = 6,
  ZD_DLG_PATCHCODE = 7,
  ZD_DLG_DESKEW = 8,
  ZD_DLG_DISPLAY = 9,
  ZD_DLG_STORAGE = 11,
  ZD_DLG_RESET = 12,
  ZD_DLG_SCANNER_ADVANCED = 17,  // turned into the scanner make's own page
  ZD_DLG_SELECT_ENGINE = 18,
  ZD_DLG_SOURCE = 19,
  ZD_DLG_PATCHCODE_ADVANCED = 21,
  ZD_DLG_PRINTER = 28,
};

// ZDPresentDialog: presents dialog `number` modally over `parent` for the
// scanning-API handle (a session; the print handle for dialog 28). The
// caller value goes to the dialog unchanged (the Reset dialog's script
// request, a source index ...). Caption (at most 79 characters kept),
// version text (19) and product text (39) may be null; an empty caption
// leaves the dialog's own. Units: 1 inches, 2 centimetres, 4 pixels.
// Returns the dialog's result (0 OK, -52 Cancel), the result of the owning
// module's own dialog, or: -32250 for a number the library has no dialog
// for, or a dialog that cannot run (with a status box); -232 when the
// source's capability of the feature is 0 (no window); the failure of a
// settings read or module call, unchanged.
ZVDLGAPI ZERR WINAPI ZDPresentDialog(HWND parent, HANDLE handle, LONG number, LPARAM callerValue, LPCSTR caption,
                                      LPCSTR version, LPCSTR product, DWORD units);

// The version record of ZDGetVersion.
typedef struct ZDVersionInfo {
  WORD version;   // 0x031E
  char name[13];  // "ZVDLG.DLL", always terminated in the last byte
} ZDVersionInfo;

// ZDGetVersion: fills the record; 0. -108 for a record that cannot be
// written.
ZVDLGAPI ZERR WINAPI ZDGetVersion(ZDVersionInfo* info);

// The Reset dialog's request (dialog 12's caller value points at it): a
// leading word (16 from the library's own callers), the board command
// script, its length in bytes and the close delay in seconds: -2 runs the
// script without any window, another negative delay waits for OK, 0 or more
// closes the dialog that many seconds after a successful load.
typedef struct ZDResetRequest {
  DWORD leading;
  LPCSTR script;
  DWORD length;
  LONG delay;
} ZDResetRequest;
#define ZD_RESET_LEADING 16
#define ZD_RESET_NO_WINDOW (-2)

// ResetDialogUpdate: the Reset dialog's progress callback of the board load
// (the callback value is the dialog window): names the script line in the
// status text and moves the gauge to the percentage (at most 100). Always 0,
// so the load goes on.
ZVDLGAPI ZERR WINAPI ResetDialogUpdate(DWORD_PTR dialog, LPCSTR line, DWORD percent);

// ZDKeyboardFilterHook: the keyboard hook installed on the caller's thread
// for every run of a library dialog: F1 going down sends WM_USER+4 (the help
// request) to the active window and is swallowed (1); every other key goes
// on to the next hook.
ZVDLGAPI LRESULT CALLBACK ZDKeyboardFilterHook(int code, WPARAM key, LPARAM flags);

// The dialog procedures of the library, by name.
ZVDLGAPI INT_PTR CALLBACK ZDDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK ResetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK SetupScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK SelectScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK SelectBoardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK EngineConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK DiskSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK StorageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK DisplayProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK ScannerGenericProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK BellHowellProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK BellAceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK BarcodeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK PatchCodeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK PatchCodeAdvProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZVDLGAPI INT_PTR CALLBACK AnnotationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog procedure that answers 0 to every message; no dialog uses it.
ZVDLGAPI INT_PTR CALLBACK AnalysisProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
