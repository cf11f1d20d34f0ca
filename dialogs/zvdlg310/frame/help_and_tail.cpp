// Help for the control that has the focus, the 3-D look, and the tail that
// every dialog procedure of the library ends with.

#include "frame/frame.h"
#include "zcl310.h"

namespace zvdlg {
namespace {

constexpr UINT kHelpFileRoom = 80;

// The endorser dialogs have a help file of their own.
bool endorser(DWORD resourceId) { return resourceId == 4200 || resourceId == 4300; }

// The child of the dialog that holds the window (itself, or the control it
// is part of, as a combo box's own edit).
HWND control_of(HWND dialog, HWND window) {
  while (window != 0 && GetParent(window) != dialog) window = GetParent(window);
  return window;
}

}  // namespace

BOOL ZDHelpForFocus(HWND dialog, UINT message) {
  if (message != kHelpRequest) return FALSE;
  const ZDDialogRequest* request = request_of(dialog);
  const HWND focus = control_of(dialog, GetFocus());
  if (focus == 0 || request == nullptr) return FALSE;
  DWORD context = static_cast<DWORD>(GetDlgCtrlID(focus));
  if (context == IDOK || context == IDCANCEL) context = request->resourceId;
  char file[kHelpFileRoom] = "";
  const bool ownFile = endorser(request->resourceId);
  if (ZCLGetProfileString("Defaults", ownFile ? "Endorse HelpPath" : "ZVDLG HelpFile",
                          ownFile ? "ENDORSE.HLP" : "ZVDLG.HLP", file, sizeof file, "Zivra200.ini") != ZERR_OK) {
    return FALSE;
  }
  WinHelpA(dialog, file, HELP_CONTEXT, context);
  return TRUE;
}

BOOL ZDDlg3DMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  ZDDlgDefaultMessage(dialog, message, wParam, lParam, &handled);
  return handled;
}

BOOL ZDDefaultMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL help = ZDHelpForFocus(dialog, message);
  return help | ZDDlg3DMessage(dialog, message, wParam, lParam);
}

ZERR ZDPresentNested(HWND parent, const ZDDialogRequest* request, HANDLE session, LONG number) {
  if (request == nullptr) return ZERR_BAD_POINTER;
  return ZDPresentDialog(parent, session, number, request->callerValue, request->caption, request->version,
                         request->product, request->units);
}

BOOL start(HWND dialog, LPARAM lParam, Loader load, ZERR missing) {
  auto* request = reinterpret_cast<ZDDialogRequest*>(lParam);
  if (request == nullptr) {
    EndDialog(dialog, missing);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  ZERR status = load != nullptr ? load(dialog, *request) : ZERR_OK;
  if (status == ZERR_OK) status = ZDCenterWindow(dialog, 0);
  if (status != ZERR_OK) EndDialog(dialog, status);
  return TRUE;
}

BOOL finish_ok(HWND dialog, Loader save) {
  ZDDialogRequest* request = request_of(dialog);
  ZERR status = request == nullptr ? ZERR_BAD_POINTER : ZERR_OK;
  if (status == ZERR_OK && save != nullptr) status = save(dialog, *request);
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return TRUE;
  }
  EndDialog(dialog, ZERR_OK);
  return TRUE;
}

BOOL finish_cancel(HWND dialog) {
  EndDialog(dialog, kCancelled);
  return TRUE;
}

}  // namespace zvdlg

INT_PTR CALLBACK AnalysisProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
