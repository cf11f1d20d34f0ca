// The scanning API's error log: one time-stamped line per message in the
// file that "Zivra200.ini" [ErrorLog] Filename names.

#include <cstdio>
#include <cstring>

#include "zcl/profile.h"
#include "zcl/system.h"
#include "zrq/helpers.h"

namespace {

constexpr DWORD kFileNameRoom = 128;
constexpr size_t kLineRoom = 2048;
// The message part of a ZRQLogErr line leaves room for " 0x" and 8 digits.
constexpr size_t kMessageMax = 2035;

}  // namespace

ZERR WINAPI ZRQLogMsg(LPCSTR message) {
  if (message == nullptr) return ZERR_BAD_POINTER;
  char file[kFileNameRoom];
  if (ZERR status = ZCLGetProfileString("ErrorLog", "Filename", "", file, sizeof file, "Zivra200.ini")) {
    return status;
  }
  // No file named: logging is off.
  if (file[0] == '\0') return ZERR_OK;
  return ZCLLogMsgToFile(message, file);
}

ZERR WINAPI ZRQLogErr(LPCSTR message, ZERR status) {
  if (message == nullptr) return ZERR_BAD_POINTER;
  char line[kLineRoom];
  const size_t length = strnlen(message, kMessageMax);
  std::memcpy(line, message, length);
  std::snprintf(line + length, sizeof line - length, " 0x%08x", static_cast<unsigned>(status));
  return ZRQLogMsg(line);
}
