#pragma once
// Messages and their queues, timers, keyboard hooks and the keyboard state.
//
// Every thread that makes a window has a queue. SendMessage calls the
// window's procedure at once on its own thread; to a window of another thread
// it waits while that thread takes the message in its next GetMessage,
// PeekMessage or SendMessage, and takes messages sent to its own windows
// meanwhile, so two threads sending to each other do not lock up. A message
// sent to a window whose thread ends answers 0.
//
// GetMessage and PeekMessage take, in this order: sent messages, posted
// messages (oldest first, input among them), WM_QUIT once the posted
// messages are gone, WM_PAINT for a window of the thread with an update
// region (parents before children), WM_TIMER for a due timer. Timer ticks are
// made only there, so they arrive on the owning thread, inside any loop that
// pumps, never by themselves. A timer is due again one period after its tick
// was taken; ticks do not pile up.
// While a test has set the clock (win/testing.h), a GetMessage that waits
// only for a timer moves the clock to the timer's time instead of sleeping.
//
// A thread can also watch file descriptors of its own (sockets it serves):
// while one is readable (or hung up), GetMessage, WaitMessage and a
// PeekMessage that finds nothing else wake and post the watched message to
// its window, wParam the descriptor, once until the message is taken. So the
// thread that handles the descriptor is the one that waits on it.
//
// Keyboard hooks (WH_KEYBOARD) of a thread see each key message as it is
// taken from the queue, newest hook first; a hook that answers non-zero
// swallows the message. CBT hooks (WH_CBT) are told of one step only:
// HCBT_SETFOCUS (wParam the window that gets the focus, lParam the one that
// loses it) before the focus moves; non-zero keeps the focus where it is.
// Left out: the other hook kinds and CBT steps, journaling, WM_HELP from F1, queue status
// functions, message-only broadcast, Unicode messages.

#include "win/ui/messages.h"
#include "win/ui/types.h"

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_ALLINPUT 0x04FF
#define MAXIMUM_WAIT_OBJECTS 64

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_MOUSE 7
#define HC_ACTION 0
#define HCBT_SETFOCUS 9
#define HC_NOREMOVE 3

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

extern "C" {

// Calls the window's procedure (on another thread: waits, see above). 0 with
// ERROR_INVALID_WINDOW_HANDLE for a bad window.
WINUSERAPI LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Queues a message for the window's thread; window 0 posts to the calling
// thread. A window of another process (from FindWindowA) gets the message
// with wParam and lParam copied as numbers. FALSE with
// ERROR_INVALID_WINDOW_HANDLE.
WINUSERAPI BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Queues a message without window; FALSE with ERROR_INVALID_THREAD_ID (1444)
// for a thread without queue.
WINUSERAPI BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wparam, LPARAM lparam);
// Asks the thread's loop to end: GetMessage gives WM_QUIT with the code once
// the posted messages are taken.
WINUSERAPI void PostQuitMessage(int code);

// Waits for a message for the window (0: any; (HWND)-1: thread messages
// only) in the range [first, last] (0, 0: all); FALSE for WM_QUIT, -1 for a
// null message record.
WINUSERAPI BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
// The same without waiting; FALSE when none is there.
WINUSERAPI BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Waits until a message is there.
WINUSERAPI BOOL WaitMessage(void);
// Waits until one of the events or threads is signalled (WAIT_OBJECT_0 +
// its index, an auto-reset event taken) or, with a wake mask, until a
// message of the thread is waiting (WAIT_OBJECT_0 + count), or the time is
// up (WAIT_TIMEOUT; INFINITE never). Any waiting message counts, whatever
// the mask names and whether it was seen before, so a caller empties the
// queue before it waits again. Left out: wait_all with more than one
// handle (ERROR_INVALID_PARAMETER).
WINUSERAPI DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                           DWORD wake_mask);
// Posts WM_CHAR (WM_SYSCHAR with Alt) for a WM_KEYDOWN of a key that types a
// character. TRUE when it posted.
WINUSERAPI BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window (a WM_TIMER of a timer with a
// timer procedure calls that procedure, when the timer still exists).
WINUSERAPI LRESULT DispatchMessageA(const MSG* msg);
// Calls a procedure.
WINUSERAPI LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Default handling of every message a procedure does not handle.
WINUSERAPI LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// TRUE while the calling thread handles a message sent from another thread.
WINUSERAPI BOOL InSendMessage(void);
WINUSERAPI DWORD GetMessageTime(void);
WINUSERAPI DWORD GetMessagePos(void);

// Starts or restarts a timer of the window (a window of the calling thread)
// or, for window 0, of the thread with a new id, which is returned. The
// period is kept between USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM. 0 with
// the last error on failure.
WINUSERAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
WINUSERAPI BOOL KillTimer(HWND window, UINT_PTR id);

// Installs a hook of the thread (thread 0: of every thread). Only
// WH_KEYBOARD and WH_CBT are served: another kind gives 0 with
// ERROR_INVALID_HOOK_FILTER.
WINUSERAPI HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE module, DWORD thread);
WINUSERAPI BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the next hook of the chain (0 when none).
WINUSERAPI LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// The key's state as the thread's messages last saw it: bit 15 down, bit 0
// toggled.
WINUSERAPI SHORT GetKeyState(int key);
WINUSERAPI SHORT GetAsyncKeyState(int key);

// Watches a descriptor for the calling thread, which owns the window
// (FALSE: ERROR_INVALID_WINDOW_HANDLE, ERROR_WINDOW_OF_OTHER_THREAD, or
// ERROR_INVALID_PARAMETER for a negative descriptor). Watching it again
// replaces the window and message.
WINUSERAPI BOOL zwin_watch_descriptor(int fd, HWND window, UINT message);
// Ends the watch (before the descriptor is closed).
WINUSERAPI void zwin_unwatch_descriptor(int fd);
// Holds (TRUE) or resumes (FALSE) the watching of all of the calling
// thread's descriptors, for while the thread reads them on its own.
WINUSERAPI void zwin_hold_descriptors(BOOL hold);

}  // extern "C"

#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define CallWindowProc CallWindowProcA
#define DefWindowProc DefWindowProcA
#define SetWindowsHookEx SetWindowsHookExA
