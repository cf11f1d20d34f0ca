// The local date and time record, its text, and the time-stamped log line.

#include <cstdio>
#include <cstring>

#include "zcl/system.h"

namespace {
constexpr DWORD kLineBuffer = 2048;
constexpr ZERR kBadBufferSize = -31741;  // "Bad buffer size"
}  // namespace

// A null pointer counts as success and does nothing. One GetLocalTime call fills the whole record,
// so its fields belong to the same moment.
ZERR WINAPI ZCLGetDateTime(ZCLDateTime* dateTime) {
  if (dateTime == nullptr) return ZERR_OK;
  SYSTEMTIME now;
  GetLocalTime(&now);
  *dateTime = ZCLDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                          now.wSecond, now.wMilliseconds, now.wDayOfWeek};
  return ZERR_OK;
}

// Numbers are not padded: 5 March 2024, 07:08:09 becomes "2024-3-5 7:8:9". With a four-digit year
// the longest text has 19 characters, hence the minimum of 20 with the terminator.
ZERR WINAPI ZCLFmtDateTime(const ZCLDateTime* dateTime, LPSTR buffer, DWORD size) {
  if (size < 20) return kBadBufferSize;
  if (dateTime == nullptr || buffer == nullptr) return ZERR_BAD_POINTER;
  std::snprintf(buffer, size, "%ld-%ld-%ld %ld:%ld:%ld", static_cast<long>(dateTime->year),
                static_cast<long>(dateTime->month), static_cast<long>(dateTime->day),
                static_cast<long>(dateTime->hour), static_cast<long>(dateTime->minute),
                static_cast<long>(dateTime->second));
  return ZERR_OK;
}

ZERR WINAPI ZCLLogMsgToFile(LPCSTR message, LPCSTR fileName) {
  if (message == nullptr || fileName == nullptr) return ZERR_BAD_POINTER;
  char line[kLineBuffer];
  ZCLDateTime now;
  ZCLGetDateTime(&now);
  ZCLFmtDateTime(&now, line, sizeof line);
  size_t used = std::strlen(line);
  // The text before the line end holds at most 2045 characters, so the line
  // with its CR LF fits the 2047 characters of the buffer.
  constexpr size_t kMaxText = kLineBuffer - 3;
  // The space replaces the terminator of the stamp; from here on used alone marks the end of the
  // line.
  line[used++] = ' ';
  // After a 19-character stamp and the space, room is 2045 - 20 = 2025; a longer message is cut
  // there.
  size_t room = kMaxText - used;
  size_t len = std::strlen(message);
  if (len > room) len = room;
  std::memcpy(line + used, message, len);
  used += len;
  line[used++] = '\r';
  line[used++] = '\n';

  // Share mode 0 keeps others out while the line is written, and the open fails if the file is
  // already in use elsewhere. OPEN_ALWAYS creates a missing file and keeps the content of an
  // existing one.
  HANDLE file = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return ZERR_WRITE;
  ZERR status = ZERR_OK;
  DWORD written = 0;
  // The seek comes first, and its failure skips the write, so earlier lines are not overwritten.
  if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ||
      !WriteFile(file, line, static_cast<DWORD>(used), &written, nullptr) || written != used) {
    status = ZERR_WRITE;
  }
  if (!CloseHandle(file)) status = ZERR_WRITE;
  return status;
}
