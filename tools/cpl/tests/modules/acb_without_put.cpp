// A board access library of the wrong version: it lacks the entry that
// puts configuration strings.

#include "windows.h"

extern "C" ZWINAPI_EXPORT DWORD WINAPI AcbGetCFGRecord(DWORD, LPSTR, void*) { return 0x40001001; }
extern "C" ZWINAPI_EXPORT DWORD WINAPI AcbGetCfgString(DWORD, LPSTR) { return 0x40001001; }
