#pragma once
// A real display for the windows. Headless is the default: windows paint
// into memory only. A program that takes a display switch calls
// zwin_display_open; ZIVRA_DISPLAY=x11 (with DISPLAY) opens the X display
// when the first window is made. Each visible top-level window then shows
// as an X window at its screen rectangle, exactly as it paints itself, and
// the user's pointer and keys reach the windows as input. Modal dialogs then
// wait for the user instead of cancelling when nothing drives them.
//
// A display that cannot be opened is one line on stderr; a display lost
// later (or an X error) is one line on stderr, and the windows go on
// headless.

#include "win/ui/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens an X display by name (null or "": DISPLAY). TRUE when the windows
// now show there (also when a display is open already); FALSE after the
// line on stderr.
WINUSERAPI BOOL zwin_display_open(const char* name);
// Closes the display; the windows go on headless.
WINUSERAPI void zwin_display_close(void);
// TRUE while a display is open and alive.
WINUSERAPI BOOL zwin_display_active(void);
// Sends what was drawn and waits until the display has taken it and until
// the input the display gave before has been queued for the windows'
// threads (for programs and tests that look at the screen from outside).
WINUSERAPI void zwin_display_sync(void);

#ifdef __cplusplus
}
#endif
