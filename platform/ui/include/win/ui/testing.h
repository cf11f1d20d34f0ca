#pragma once
// Test hooks of the window system.

#include "win/ui/types.h"

// The calling thread's next SetTimer fails (answers 0, ERROR_NOT_ENOUGH_MEMORY)
// and changes no timer; the one after it works again.
WINUSERAPI void zwin_test_fail_next_set_timer();

// What ShellExecuteA does with a link ("http:", "https:" or "mailto:"):
// the recorder is called in place of the desktop's opener with ShellExecuteA's
// arguments, and its answer is ShellExecuteA's (above 32: opened; 32 or less:
// no program could open it). A null recorder brings the desktop's opener
// back. Programs (ShellExecuteA on an executable file) are started as ever.
typedef HINSTANCE (*ZWIN_LINK_OPENER)(HWND window, LPCSTR verb, LPCSTR target, LPCSTR parameters, LPCSTR directory,
                                      int show, void* context);
WINUSERAPI void zwin_test_link_opener(ZWIN_LINK_OPENER opener, void* context);
