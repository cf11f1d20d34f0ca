#pragma once
// Shell services: the notification area (kept in the process; the test
// automation lists its icons and uses them, win/ui/automation.h) and
// starting programs.

#include "win/ui/types.h"

#define NIM_ADD 0x0u
#define NIM_MODIFY 0x1u
#define NIM_DELETE 0x2u

#define NIF_MESSAGE 0x1u
#define NIF_ICON 0x2u
#define NIF_TIP 0x4u

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

extern "C" {

// Adds, changes or deletes the icon of (hWnd, uID). NIM_ADD of an icon that
// is there, NIM_MODIFY or NIM_DELETE of one that is not, a null record or a
// window that does not exist: FALSE.
WINUSERAPI BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);

// Verb "open" (or null) on a program file (a Windows or native path whose
// file is executable): starts it with the file as its first argument and
// the parameters, split at blanks, as the following ones; no shell is
// involved. On a link ("http:", "https:" or "mailto:" and what follows):
// hands it, as one argument, to the desktop's opener (xdg-open, found on
// the PATH); the parameters, directory and show command are not used.
// Returns a value above 32 on success; SE_ERR_FNF for a missing file,
// SE_ERR_NOASSOC for another verb, a file that is no program or a link with
// no opener, SE_ERR_ACCESSDENIED when the program cannot be started. Tests
// put a recorder in the opener's place (win/ui/testing.h).
WINUSERAPI HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                   int show);

}  // extern "C"

#define Shell_NotifyIcon Shell_NotifyIconA
#define ShellExecute ShellExecuteA
#define NOTIFYICONDATA NOTIFYICONDATAA
