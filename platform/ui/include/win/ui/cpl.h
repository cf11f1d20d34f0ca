#pragma once
// The protocol between the Control Panel and its applet libraries: the
// library's entry CPlApplet (window, message, parameter 1, parameter 2)
// and the records it fills.
//
// NEWCPLINFOA keeps the 244-byte layout of 32-bit Windows: handles are
// 32-bit tokens, and its data field is kept in 32 bits.

#include "win/ui/types.h"

#define CPL_DYNAMIC_RES 0
#define CPL_INIT 1
#define CPL_GETCOUNT 2
#define CPL_INQUIRE 3
#define CPL_SELECT 4
#define CPL_DBLCLK 5
#define CPL_STOP 6
#define CPL_EXIT 7
#define CPL_NEWINQUIRE 8

typedef struct tagCPLINFO {
  int idIcon;
  int idName;
  int idInfo;
  LONG lData;
} CPLINFO, *LPCPLINFO;

typedef struct tagNEWCPLINFOA {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHelpContext;
  LONG lData;
  HICON hIcon;
  CHAR szName[32];
  CHAR szInfo[64];
  CHAR szHelpFile[128];
} NEWCPLINFOA, *LPNEWCPLINFOA;
static_assert(sizeof(NEWCPLINFOA) == 244, "NEWCPLINFOA keeps its 32-bit layout");

typedef LONG(CALLBACK* APPLET_PROC)(HWND window, UINT message, LPARAM lparam1, LPARAM lparam2);

#define NEWCPLINFO NEWCPLINFOA
#define LPNEWCPLINFO LPNEWCPLINFOA
