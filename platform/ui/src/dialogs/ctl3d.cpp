// The 3-D dialog library's calls: the look is built in, so they succeed and
// change nothing.

#include "win/ui/ctl3d.h"
#include "win/ui/queue.h"

extern "C" {

BOOL Ctl3dRegister(HINSTANCE) { return TRUE; }
BOOL Ctl3dUnregister(HINSTANCE) { return TRUE; }
BOOL Ctl3dAutoSubclass(HINSTANCE) { return TRUE; }
BOOL Ctl3dUnAutoSubclass(void) { return TRUE; }
BOOL Ctl3dIsAutoSubclass(void) { return TRUE; }
BOOL Ctl3dSubclassDlg(HWND, WORD) { return TRUE; }
BOOL Ctl3dSubclassDlgEx(HWND, DWORD) { return TRUE; }
BOOL Ctl3dSubclassCtl(HWND) { return TRUE; }
BOOL Ctl3dSubclassCtlEx(HWND, int) { return TRUE; }
BOOL Ctl3dUnsubclassCtl(HWND) { return TRUE; }
BOOL Ctl3dColorChange(void) { return TRUE; }
BOOL Ctl3dEnabled(void) { return TRUE; }
WORD Ctl3dGetVer(void) { return 0x0231; }

LRESULT Ctl3dDlgFramePaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

HBRUSH Ctl3dCtlColorEx(UINT, WPARAM, LPARAM) { return 0; }

}  // extern "C"
