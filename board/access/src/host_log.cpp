// The host command log (not yet served: the log answers as a missing service).

#include "host_log.h"
#include "win/export.h"

ZEXPORT AcbStatus WINAPI AcbHostLog(DWORD, DWORD, LPCSTR, DWORD, DWORD) { return 0x40003021u; }
