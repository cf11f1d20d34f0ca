#pragma once
// Two window classes that dialog templates place as controls, the F1 help
// hook of module dialogs and the 3-D look of module dialogs.
//
// The gauge ("ZVGauge") is a progress bar with a percentage label. The spin
// ("ZivraZPMDScroll") is a two-button arrow control that steps a value for
// the edit control beside it, with auto-repeat while a button is held. Both
// are registered under the instance that asks (ZDGaugeClassRegister,
// ZDSpinClassAddRef), so a dialog made from that instance's templates finds
// them.

#include "zd/controls.h"

#define ZD_GAUGE_CLASS "ZVGauge"
#define ZD_SPIN_CLASS "ZivraZPMDScroll"

// ---- Gauge ------------------------------------------------------------------
// 16-bit values travel in wParam, colours in lParam. The setters of range,
// position, direction and spare values repaint at once, so the gauge moves
// even while its thread is busy. The colour getters answer crosswise to their
// setters: ZVG_GETBKCOLOR answers the background, ZVG_GETFILLCOLOR the fill.
// The gauge also answers WM_SETFONT (0: the stock system font; a non-zero
// lParam repaints) and WM_GETFONT (0 while the stock font is in use).
#define ZVG_SETRANGE (WM_USER + 0)    // range (100 at creation)
#define ZVG_GETRANGE (WM_USER + 1)
#define ZVG_SETPOS (WM_USER + 2)      // position (0 at creation)
#define ZVG_GETPOS (WM_USER + 3)
#define ZVG_SETORIENT (WM_USER + 4)   // fill direction, ZVG_FILL_*
#define ZVG_GETORIENT (WM_USER + 5)
#define ZVG_SETFILLCOLOR (WM_USER + 6)  // no repaint
#define ZVG_GETBKCOLOR (WM_USER + 7)
#define ZVG_SETBKCOLOR (WM_USER + 8)    // no repaint
#define ZVG_GETFILLCOLOR (WM_USER + 9)
#define ZVG_SETEXTRA1 (WM_USER + 10)  // spare values, kept and answered
#define ZVG_GETEXTRA1 (WM_USER + 11)
#define ZVG_SETEXTRA2 (WM_USER + 12)
#define ZVG_GETEXTRA2 (WM_USER + 13)
#define ZVG_DELTAPOS (WM_USER + 14)   // position += wParam

#define ZVG_FILL_LEFT 0    // left to right
#define ZVG_FILL_RIGHT 1   // right to left
#define ZVG_FILL_BOTTOM 2  // bottom to top
#define ZVG_FILL_TOP 3     // top to bottom

// Registers the gauge class under the instance. The colours come from the
// display: white on black on a monochrome display, 0xFF0000 on white
// otherwise. 0, or -160 when the display cannot be probed or the class not
// registered. A class of that name the instance already has counts as
// registered.
ZDAPI ZERR ZDGaugeClassRegister(HINSTANCE instance);

// ---- Spin -------------------------------------------------------------------
// Style bits (the low bits of the window style).
#define ZDS_VERTICAL 0x01    // arrows up and down (else left and right)
#define ZDS_HORIZONTAL 0x02  // cleared when ZDS_VERTICAL is set too
#define ZDS_QUIET 0x04       // no notification when a step meets a limit
#define ZDS_TEXTRANGE 0x08   // the window text "lower,upper,value" sets the range
#define ZDS_REVERSE 0x10     // the first (upper or left) button steps up
// The style of the spin controls of the system's dialogs.
#define ZDS_DIALOG_STYLE (ZDS_VERTICAL | ZDS_TEXTRANGE | ZDS_REVERSE)

// After every step the spin sends WM_COMMAND to its notify window: wParam
// its control id, lParam the code in the high word.
#define ZDS_CODE_FIRST 0   // the upper or left button
#define ZDS_CODE_SECOND 1  // the lower or right button

// Messages. Limits and values are signed 32-bit; the window text gives the
// start range (with ZDS_TEXTRANGE), else 0 to 9 with the value 5.
#define ZDS_SETNOTIFY (WM_USER + 1)    // wParam a window; answers the old one's low word, -1 for no window
#define ZDS_GETNOTIFY (WM_USER + 2)
#define ZDS_SETMAX (WM_USER + 3)       // lParam; answers it
#define ZDS_SETMIN (WM_USER + 4)
#define ZDS_GETMAX (WM_USER + 5)
#define ZDS_GETMIN (WM_USER + 6)
#define ZDS_SETPOS (WM_USER + 7)       // lParam; -1 outside the limits, else the value (the notify
                                       // window gets WM_VSCROLL / WM_HSCROLL SB_THUMBTRACK)
#define ZDS_GETPOS (WM_USER + 8)
#define ZDS_SETQUIET (WM_USER + 9)     // answers the previous state, 0 or 1
#define ZDS_GETQUIET (WM_USER + 10)    // 0 or ZDS_QUIET
#define ZDS_SETREVERSE (WM_USER + 11)  // answers the previous state, 0 or 1
#define ZDS_GETREVERSE (WM_USER + 12)  // 0 or ZDS_REVERSE
#define ZDS_SETCOLOR (WM_USER + 13)    // wParam a ZDS_COLOR_ slot, lParam the colour (-1 the system's);
                                       // answers the previous one
#define ZDS_GETCOLOR (WM_USER + 14)
#define ZDS_SETUNITS (WM_USER + 15)    // wParam 1 inches, 2 centimetres, 4 pixels; else -1
#define ZDS_GETUNITS (WM_USER + 16)
#define ZDS_GETDIGITS (WM_USER + 17)   // the format of the edit's number (6 and 0 at creation)
#define ZDS_GETDECIMALS (WM_USER + 18)
#define ZDS_SETDIGITS (WM_USER + 19)
#define ZDS_SETDECIMALS (WM_USER + 20)

#define ZDS_COLOR_FACE 0
#define ZDS_COLOR_ARROW 1
#define ZDS_COLOR_SHADOW 2
#define ZDS_COLOR_HIGHLIGHT 3
#define ZDS_COLOR_FRAME 4

// Message wrappers.
ZDAPI ZERR ZDSpinSetRange(HWND spin, LONG lower, LONG upper);  // 0
ZDAPI ZERR ZDSpinGetRange(HWND spin, LONG* lower, LONG* upper);  // -108 null out
// -26 when the spin refuses the value (outside its limits); nothing changes.
ZDAPI ZERR ZDSpinSetPos(HWND spin, LONG value);
ZDAPI ZERR ZDSpinGetPos(HWND spin, LONG* value);  // -108 null out
ZDAPI ZERR ZDSpinSetUnits(HWND spin, WORD units);  // 0
// -198 unless the spin answers 1, 2 or 4; -108 null out.
ZDAPI ZERR ZDSpinGetUnits(HWND spin, WORD* units);
// -26 when either value is -1.
ZDAPI ZERR ZDSpinSetFormat(HWND spin, LONG digits, LONG decimals);
ZDAPI ZERR ZDSpinGetFormat(HWND spin, LONG* digits, LONG* decimals);  // -108 null out

// Registers the spin class under the instance on its first use there and
// counts the users; `out` (may be null) is set to 0. -160 when the class
// cannot be registered; the next call tries again.
ZDAPI ZERR ZDSpinClassAddRef(WORD* out, HINSTANCE instance);
// Drops one user while there are any; the class stays registered. 0.
ZDAPI ZERR ZDSpinClassRelease(DWORD unused);

// ---- Help hook of module dialogs --------------------------------------------
// The help request every dialog answers.
#define ZD_HELP_REQUEST (WM_USER + 4)

// A keyboard hook: F1 going down sends ZD_HELP_REQUEST to the active window
// and is swallowed (1); anything else answers 0.
ZDAPI LRESULT CALLBACK ZDHelpKeyHook(int code, WPARAM key, LPARAM keyData);
// Installs ZDHelpKeyHook on the calling thread for the request's module (its
// file name read through the request's process procedure, whose failure is
// returned) and keeps the hook in the request. -1 when the hook cannot be
// set, -108 null request.
ZDAPI ZERR ZDHelpHookInstall(ZDModuleDialogRequest* request);
// Removes the request's hook. -108 null request, -16 when it holds none.
ZDAPI ZERR ZDHelpHookRemove(ZDModuleDialogRequest* request);
// For ZD_HELP_REQUEST: opens the module's help file (setting 0x8009) with
// WinHelp HELP_CONTEXT at the id of the control that has the focus, or at
// the dialog's resource id for OK and Cancel; nothing without a focus.
// Sets *handled to 1 for it, 0 for other messages. -108 for a null handled
// or a dialog without a request; the settings read's failure is returned.
ZDAPI ZERR ZDHelpRequest(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);

// ---- 3-D look ---------------------------------------------------------------

// WM_SETTEXT, WM_NCPAINT and WM_NCACTIVATE paint the 3-D frame (the result
// goes into the dialog's DWLP_MSGRESULT), WM_SYSCOLORCHANGE updates the 3-D
// colours, WM_INITDIALOG subclasses every control; *handled is 1 for these
// and 0 for any other message. -108 null handled.
ZDAPI ZERR ZDDlgDefaultMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
// Register the instance with the 3-D library, unregister it, and switch on
// automatic subclassing for the thread: 0, or -1 when the library refuses.
ZDAPI ZERR ZDCtl3dRegister(HINSTANCE instance);
ZDAPI ZERR ZDCtl3dWrap2(HINSTANCE instance);
ZDAPI ZERR ZDCtl3dWrap3(HINSTANCE instance);
