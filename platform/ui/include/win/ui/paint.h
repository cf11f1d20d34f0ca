#pragma once
// Painting: update regions, WM_PAINT, BeginPaint and EndPaint.
//
// Each window keeps an update region in client coordinates. Invalidating a
// window without WS_CLIPCHILDREN invalidates the children under the area
// too (RDW_ALLCHILDREN and RDW_NOCHILDREN decide explicitly). A window with
// an update region gets WM_PAINT from its thread's queue (win/ui/queue.h)
// while it is visible and its redraw is on (WM_SETREDRAW). BeginPaint sends
// WM_NCPAINT when the frame needs it and WM_ERASEBKGND when an erase was
// asked for, gives a DC clipped to the update region and empties the region.
// Showing, sizing and moving invalidate what they uncover.

#include "win/ui/types.h"

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

extern "C" {

WINUSERAPI HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
WINUSERAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Adds a rectangle (null: the client area) to the update region.
WINUSERAPI BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
WINUSERAPI BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
WINUSERAPI BOOL ValidateRect(HWND window, const RECT* rect);
WINUSERAPI BOOL ValidateRgn(HWND window, HRGN region);
// The bounds of the update region; FALSE when it is empty.
WINUSERAPI BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
WINUSERAPI int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT at once when the update region is not empty.
WINUSERAPI BOOL UpdateWindow(HWND window);
WINUSERAPI BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

// Scrolls the pixels of the client area: those inside `scroll` (null: the
// client area) move by (dx, dy), and only the moved pixels that land inside
// `clip` (null: the client area) are written. What of `clip` the move left
// uncovered, together with what could not be copied because its source was
// hidden, is the update region: it goes into `update_region` (when given),
// its bounds into `update_rect`, and with SW_INVALIDATE into the window's
// update region (SW_ERASE asks for an erase as well). A pending update
// region inside the scrolled area moves with the pixels. SW_SCROLLCHILDREN
// is not kept: child windows stay where they are. Returns NULLREGION,
// SIMPLEREGION or COMPLEXREGION for the update region, ERROR for a bad
// window.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
WINUSERAPI int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
                              LPRECT update_rect, UINT flags);

}  // extern "C"
