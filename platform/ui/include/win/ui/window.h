#pragma once
// Window classes and windows: creation and destruction, the parent and owner
// trees, window data, state, position and z-order, focus, activation and
// capture, enumeration and search, system metrics and colours, rectangles.
//
// Windows live in memory and paint into in-memory rasters; there is no
// display. Every window belongs to the thread that created it, which gets its
// messages (win/ui/queue.h). The screen is 1024 x 768 pixels at 96 dots per
// inch. Top-level windows are children of the desktop window.
//
// Kept: the creation messages (WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then
// WM_SIZE and WM_MOVE) and the destruction messages (owned windows first,
// WM_DESTROY parent before children, WM_NCDESTROY children before parent);
// extra bytes of classes and windows with bounds checks; z-order with the
// first child on top; GetParent giving the owner of a pop-up; focus and
// activation per thread; disabling a window that holds the focus takes the
// focus away.
// Left out: menus, icons' images, minimised and maximised states (shown as
// restored), window regions, layered windows, Unicode windows.

#include "win/ui/types.h"

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

// Special window handles.
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)

// Window data offsets.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// Class data offsets.
#define GCL_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME 32
#define SM_CYSIZEFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// System colours; a class brush may be a colour index + 1.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28

// Error numbers of the window functions.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_NO_TIMER_RESOURCES 1419L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_DLG_NOT_FOUND 1431L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

// Stock cursors and icons.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)

extern "C" {

// ---- Classes ---------------------------------------------------------------

// Registers a class of the instance (CS_GLOBALCLASS: of the process) and
// returns its atom; 0 with ERROR_CLASS_ALREADY_EXISTS for a name taken in
// the same scope, ERROR_INVALID_PARAMETER for a null record, name or
// procedure or negative extra sizes. Names match without regard to case.
WINUSERAPI ATOM RegisterClassA(const WNDCLASSA* wc);
WINUSERAPI ATOM RegisterClassExA(const WNDCLASSEXA* wc);

// Removes a class: FALSE with ERROR_CLASS_DOES_NOT_EXIST, or with
// ERROR_CLASS_HAS_WINDOWS while windows of it exist. The name may be an atom.
WINUSERAPI BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance);

// The class's record (menu name and icons are not kept); the instance may be
// 0 for the system's classes.
WINUSERAPI BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc);
WINUSERAPI BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR name, LPWNDCLASSEXA wc);

// The class name of a window; its length, cut to size - 1 characters.
WINUSERAPI int GetClassNameA(HWND window, LPSTR name, int size);

// Class data by GCL_/GCLP_ offset or an offset into the class's extra bytes
// (4 or pointer-sized). 0 with ERROR_INVALID_INDEX beyond the extra bytes.
WINUSERAPI DWORD GetClassLongA(HWND window, int index);
WINUSERAPI ULONG_PTR GetClassLongPtrA(HWND window, int index);
WINUSERAPI DWORD SetClassLongA(HWND window, int index, LONG value);
WINUSERAPI ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);
WINUSERAPI WORD GetClassWord(HWND window, int index);

// ---- Windows ---------------------------------------------------------------

// Creates a window; 0 on failure (ERROR_CANNOT_FIND_WND_CLASS, ERROR_TLW_
// WITH_WSCHILD for a child without parent, ERROR_INVALID_WINDOW_HANDLE for a
// bad parent, or WM_NCCREATE answering FALSE / WM_CREATE answering -1, after
// which the window is destroyed again). For a child `menu` is its id.
WINUSERAPI HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                LPVOID param);

// Destroys a window with its children and owned windows. FALSE with
// ERROR_INVALID_WINDOW_HANDLE, or ERROR_ACCESS_DENIED from another thread.
WINUSERAPI BOOL DestroyWindow(HWND window);

// TRUE while the handle names a live window.
WINUSERAPI BOOL IsWindow(HWND window);

// The thread that created the window (its process id through *process).
WINUSERAPI DWORD GetWindowThreadProcessId(HWND window, LPDWORD process);

// ---- Tree ------------------------------------------------------------------

// The parent of a child, the owner of a pop-up, else 0.
WINUSERAPI HWND GetParent(HWND window);
// Moves a window under a new parent (0: becomes top-level); the old parent.
WINUSERAPI HWND SetParent(HWND child, HWND parent);
WINUSERAPI HWND GetAncestor(HWND window, UINT flags);
WINUSERAPI HWND GetWindow(HWND window, UINT relation);
WINUSERAPI HWND GetTopWindow(HWND parent);
WINUSERAPI HWND GetDesktopWindow(void);
WINUSERAPI BOOL IsChild(HWND parent, HWND window);

// Calls `proc` for each top-level window in z-order (message-only windows
// left out) until it answers FALSE. TRUE when the walk ran to the end.
WINUSERAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
// Every descendant, depth first.
WINUSERAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
// The top-level windows of one thread.
WINUSERAPI BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM param);

// A top-level window by class and title (null matches any), without regard
// to case: one of this process, else one of another process of the same
// user and Windows root (a handle that PostMessageA reaches).
WINUSERAPI HWND FindWindowA(LPCSTR class_name, LPCSTR title);
// A child of `parent` (0: top-level, HWND_MESSAGE: message-only windows)
// after `after`.
WINUSERAPI HWND FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR title);

// ---- Data and text ---------------------------------------------------------

// Window data by GWL_/GWLP_ offset or an offset into the extra bytes (4 or
// pointer-sized). 0 with ERROR_INVALID_INDEX beyond them. Setting GWL_STYLE
// and GWL_EXSTYLE sends WM_STYLECHANGING and WM_STYLECHANGED.
WINUSERAPI LONG GetWindowLongA(HWND window, int index);
WINUSERAPI LONG SetWindowLongA(HWND window, int index, LONG value);
WINUSERAPI LONG_PTR GetWindowLongPtrA(HWND window, int index);
WINUSERAPI LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WINUSERAPI WORD GetWindowWord(HWND window, int index);
WINUSERAPI WORD SetWindowWord(HWND window, int index, WORD value);

// WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
WINUSERAPI BOOL SetWindowTextA(HWND window, LPCSTR text);
WINUSERAPI int GetWindowTextA(HWND window, LPSTR text, int size);
WINUSERAPI int GetWindowTextLengthA(HWND window);

// Named properties of a window.
WINUSERAPI BOOL SetPropA(HWND window, LPCSTR name, HANDLE data);
WINUSERAPI HANDLE GetPropA(HWND window, LPCSTR name);
WINUSERAPI HANDLE RemovePropA(HWND window, LPCSTR name);

// ---- State -----------------------------------------------------------------

// Shows or hides; TRUE when the window was visible before.
WINUSERAPI BOOL ShowWindow(HWND window, int command);
// Visible with all its ancestors.
WINUSERAPI BOOL IsWindowVisible(HWND window);
// Enables or disables (WM_CANCELMODE, WM_ENABLE); TRUE when it was disabled.
WINUSERAPI BOOL EnableWindow(HWND window, BOOL enable);
WINUSERAPI BOOL IsWindowEnabled(HWND window);
WINUSERAPI BOOL IsIconic(HWND window);
WINUSERAPI BOOL IsZoomed(HWND window);
WINUSERAPI BOOL IsWindowUnicode(HWND window);

// ---- Position --------------------------------------------------------------

// Moves, sizes, orders, shows or hides (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
// WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE). Coordinates are in the parent's
// client area (the screen for top-level windows).
WINUSERAPI BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
WINUSERAPI BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
WINUSERAPI BOOL BringWindowToTop(HWND window);

// The window's rectangle on the screen.
WINUSERAPI BOOL GetWindowRect(HWND window, LPRECT rect);
// The client area: (0, 0, width, height).
WINUSERAPI BOOL GetClientRect(HWND window, LPRECT rect);
WINUSERAPI BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
WINUSERAPI BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
WINUSERAPI BOOL ClientToScreen(HWND window, LPPOINT point);
WINUSERAPI BOOL ScreenToClient(HWND window, LPPOINT point);
// Maps points from one window's client area to another's (0: the screen);
// the horizontal offset in the low word and the vertical in the high word.
WINUSERAPI int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The deepest visible, enabled window at a screen point (0 when none).
WINUSERAPI HWND WindowFromPoint(POINT point);
// The child of `parent` at a client point, or `parent`, or 0 outside it.
WINUSERAPI HWND ChildWindowFromPoint(HWND parent, POINT point);
WINUSERAPI HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

// ---- Focus, activation and capture (per thread) ----------------------------

// Gives the keyboard focus (WM_KILLFOCUS, WM_SETFOCUS; the window's top-level
// window is activated); 0 takes it away. The previous focus window.
WINUSERAPI HWND SetFocus(HWND window);
WINUSERAPI HWND GetFocus(void);
// Activates a top-level window of the thread (WM_NCACTIVATE, WM_ACTIVATE).
WINUSERAPI HWND SetActiveWindow(HWND window);
WINUSERAPI HWND GetActiveWindow(void);
WINUSERAPI BOOL SetForegroundWindow(HWND window);
WINUSERAPI HWND GetForegroundWindow(void);
// Sends the mouse to a window (WM_CAPTURECHANGED to the previous one).
WINUSERAPI HWND SetCapture(HWND window);
WINUSERAPI BOOL ReleaseCapture(void);
WINUSERAPI HWND GetCapture(void);

// ---- System ----------------------------------------------------------------

WINUSERAPI int GetSystemMetrics(int index);
// The standard colours of the look (a light gray face, white windows).
WINUSERAPI DWORD GetSysColor(int index);
// A stock brush of a system colour (never deleted).
WINUSERAPI HBRUSH GetSysColorBrush(int index);
// Changes system colours and tells the top-level windows (WM_SYSCOLORCHANGE).
WINUSERAPI BOOL SetSysColors(int count, const int* indexes, const COLORREF* colours);
WINUSERAPI UINT GetDoubleClickTime(void);

// Cursors and icons of instance 0 are stock tokens without images; a
// module's own cursors and icons come from its tables (win/ui/resource.h).
WINUSERAPI HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
WINUSERAPI HICON LoadIconA(HINSTANCE instance, LPCSTR name);
WINUSERAPI HCURSOR SetCursor(HCURSOR cursor);
WINUSERAPI HCURSOR GetCursor(void);
// The simulated pointer position on the screen.
WINUSERAPI BOOL GetCursorPos(LPPOINT point);
WINUSERAPI BOOL SetCursorPos(int x, int y);
// Keeps the pointer inside a screen rectangle (null: anywhere): it is moved
// in at once, and every later position, injected or set, is held inside.
// The rectangle is cut to the screen. GetClipCursor gives the clip, or the
// screen without one.
WINUSERAPI BOOL ClipCursor(const RECT* rect);
WINUSERAPI BOOL GetClipCursor(LPRECT rect);

// ---- Rectangles ------------------------------------------------------------

WINUSERAPI BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINUSERAPI BOOL SetRectEmpty(LPRECT rect);
WINUSERAPI BOOL CopyRect(LPRECT to, const RECT* from);
WINUSERAPI BOOL InflateRect(LPRECT rect, int dx, int dy);
WINUSERAPI BOOL OffsetRect(LPRECT rect, int dx, int dy);
WINUSERAPI BOOL IsRectEmpty(const RECT* rect);
WINUSERAPI BOOL EqualRect(const RECT* a, const RECT* b);
WINUSERAPI BOOL PtInRect(const RECT* rect, POINT point);
// FALSE (and an empty result) when they do not overlap.
WINUSERAPI BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
WINUSERAPI BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
WINUSERAPI BOOL SubtractRect(LPRECT out, const RECT* a, const RECT* b);

}  // extern "C"

#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassInfoEx GetClassInfoExA
#define GetClassName GetClassNameA
#define GetClassLong GetClassLongA
#define GetClassLongPtr GetClassLongPtrA
#define SetClassLong SetClassLongA
#define SetClassLongPtr SetClassLongPtrA
#define CreateWindowEx CreateWindowExA
#define CreateWindowA(c, t, s, x, y, w, h, p, m, i, l) CreateWindowExA(0, c, t, s, x, y, w, h, p, m, i, l)
#define CreateWindow CreateWindowA
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSEXA WNDCLASSEX;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;
