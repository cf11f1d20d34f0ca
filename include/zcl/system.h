#pragma once
// Process and system services, the local date and time, and the log file.

#include <windows.h>

#include "zcl/export.h"
#include "zerr.h"

// The local date and time as eight 32-bit values.
typedef struct ZCLDateTime {
  LONG year;
  LONG month;        // 1-12
  LONG day;          // day of the month
  LONG hour;
  LONG minute;
  LONG second;
  LONG milliseconds;
  LONG dayOfWeek;    // 0 Sunday
} ZCLDateTime;

// Fills *dateTime from the local time; always 0.
ZCLAPI ZERR WINAPI ZCLGetDateTime(ZCLDateTime* dateTime);

// Writes "year-month-day hour:minute:second", each in decimal without
// leading zeros. -31741 when the buffer size is below 20.
ZCLAPI ZERR WINAPI ZCLFmtDateTime(const ZCLDateTime* dateTime, LPSTR buffer, DWORD size);

// Appends one line to a file: the local date and time as ZCLFmtDateTime
// writes it, a blank, the message (cut so the line with its CR LF holds at
// most 2047 characters) and CR LF. The file is created when absent and held
// without sharing for the append. -108 for a null message or file name; -13
// when the file cannot be opened, written or closed.
ZCLAPI ZERR WINAPI ZCLLogMsgToFile(LPCSTR message, LPCSTR fileName);

// The platform: 0 Win32s, 2 the Windows 95/98 line, 4 Windows NT 4, 3 any
// other Windows NT version. -32502 for a null out, -1 when the version
// cannot be read.
ZCLAPI ZERR WINAPI ZCLGetOSPlatform(DWORD* platform);

// Always 2816.
ZCLAPI DWORD WINAPI ZCLGetCpuType(void);

// The millisecond tick count.
ZCLAPI DWORD WINAPI ZCLGetTickCount(void);

// Sleeps; 0.
ZCLAPI ZERR WINAPI ZCLSleep(DWORD milliseconds);

// Busy-waits until the tick count reaches its start plus the milliseconds; 0.
ZCLAPI ZERR WINAPI ZCLWaitForTicks(DWORD milliseconds);

// The current process and thread ids (either pointer may be null); 0.
ZCLAPI ZERR WINAPI ZCLGetProcessInfo(DWORD* processId, DWORD* threadId);

// Kept for old callers: does nothing; 0.
ZCLAPI ZERR WINAPI ZCLExitList(DWORD_PTR first, DWORD_PTR second);

// One entry of a task-window list: whether the window was enabled, and the
// window. Entry 0 holds the window that had the focus.
typedef struct ZCLTaskWindowList {
  BOOL wasEnabled;
  HWND window;
} ZCLTaskWindowList;

// Disables the process's visible top-level windows around modal work:
// entry 0 := (0, the focus window); then, walking the top-level windows in
// z-order, each visible window of the process takes the next entry (its
// enabled state and handle) and is disabled, until `capacity` entries are
// used. *count receives the entries used, entry 0 included. -108 for a null
// list or count, or a capacity below 1.
ZCLAPI ZERR WINAPI ZCLDisableTaskWindows(ZCLTaskWindowList* list, INT capacity, INT* count);

// Undoes ZCLDisableTaskWindows: entries from the last down to entry 1 whose
// window was enabled and still exists are enabled again, then the window of
// entry 0 gets the focus back. A count below 1 does nothing. -108 for a null
// list.
ZCLAPI ZERR WINAPI ZCLReenableTaskWindows(const ZCLTaskWindowList* list, INT count);
