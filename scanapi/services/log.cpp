// The scanning API's error log: one time-stamped line per message in the
// file that "Zivra200.ini" [ErrorLog] Filename names.

#include "binding/status_translate.h"
#include "zrq/helpers.h"

ZERR WINAPI ZRQLogMsg(LPCSTR message) { return zrq::log_line(message); }

ZERR WINAPI ZRQLogErr(LPCSTR message, ZERR status) { return zrq::log_value(message, static_cast<DWORD>(status)); }
