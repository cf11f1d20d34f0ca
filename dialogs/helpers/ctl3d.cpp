// The 3-D look of module dialogs through the platform's 3-D dialog library.

#include "internal.h"

using namespace zd;

// Passes the dialog messages that matter to the 3-D look on to the library and tells the caller
// through handled whether the message was one of them. The remaining functions turn the library's
// yes or no into a status.
ZERR ZDDlgDefaultMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (handled == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  switch (message) {
    case WM_SETTEXT:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      // A dialog procedure returns only whether it handled a message, so the painting result
      // travels in DWLP_MSGRESULT.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, Ctl3dDlgFramePaint(dialog, message, wParam, lParam));
      break;
    case WM_SYSCOLORCHANGE:
      Ctl3dColorChange();
      break;
    case WM_INITDIALOG:
      Ctl3dSubclassDlg(dialog, CTL3D_ALL);
      break;
    default:
      *handled = FALSE;
      break;
  }
  return ZERR_OK;
}

ZERR ZDCtl3dRegister(HINSTANCE instance) { return Ctl3dRegister(instance) ? ZERR_OK : ZERR_GENERAL; }
ZERR ZDCtl3dWrap2(HINSTANCE instance) { return Ctl3dUnregister(instance) ? ZERR_OK : ZERR_GENERAL; }
ZERR ZDCtl3dWrap3(HINSTANCE instance) { return Ctl3dAutoSubclass(instance) ? ZERR_OK : ZERR_GENERAL; }
