#pragma once
// The 3-D dialog library's calls. Controls here always have the 3-D look,
// so every call succeeds and changes nothing: the frame painter does what
// the default window procedure does and the colour call leaves the colour to
// the default handling.

#include "win/ui/types.h"

#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020
#define CTL3D_ALL 0xFFFF

extern "C" {

WINUSERAPI BOOL Ctl3dRegister(HINSTANCE instance);
WINUSERAPI BOOL Ctl3dUnregister(HINSTANCE instance);
WINUSERAPI BOOL Ctl3dAutoSubclass(HINSTANCE instance);
WINUSERAPI BOOL Ctl3dUnAutoSubclass(void);
WINUSERAPI BOOL Ctl3dIsAutoSubclass(void);
WINUSERAPI BOOL Ctl3dSubclassDlg(HWND dialog, WORD controls);
WINUSERAPI BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD controls);
WINUSERAPI BOOL Ctl3dSubclassCtl(HWND control);
WINUSERAPI BOOL Ctl3dSubclassCtlEx(HWND control, int kind);
WINUSERAPI BOOL Ctl3dUnsubclassCtl(HWND control);
WINUSERAPI BOOL Ctl3dColorChange(void);
WINUSERAPI BOOL Ctl3dEnabled(void);
WINUSERAPI WORD Ctl3dGetVer(void);
// DefWindowProc's answer.
WINUSERAPI LRESULT Ctl3dDlgFramePaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// 0: no brush of its own.
WINUSERAPI HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wparam, LPARAM lparam);

}  // extern "C"
