// Board statuses into ZERR codes, and the error log the misses go to.

#include "status_translate.h"

#include <cstdio>
#include <cstring>

#include <string>

#include "win/path.h"
#include "zcl/profile.h"
#include "zcl/system.h"

namespace zrq {
namespace {

// The binding statuses: their low word is a text id of the common library.
constexpr DWORD kBindingWord = 0xBABA;

// Statuses that carry a device-specific reason in the caller's key.
constexpr DWORD kScannerReason1 = 0x30031003;
constexpr DWORD kScannerReason2 = 0x3003101A;
constexpr DWORD kPrinterReason = 0x30041005;

bool carries_reason(DWORD status) {
  return status == kScannerReason1 || status == kScannerReason2 || status == kPrinterReason;
}

constexpr DWORD kFileNameRoom = 128;
constexpr size_t kLineRoom = 2048;
// The message part of a value line leaves room for " 0x" and 8 digits.
constexpr size_t kMessageMax = 2035;

}  // namespace

ZERR translate_status(const StatusTables& tables, DWORD status, DWORD deviceKey) {
  if (status == 0) return ZERR_OK;
  if ((status >> 16) == kBindingWord) return static_cast<ZERR>(status & 0xFFFF);
  if (carries_reason(status)) {
    const auto key = static_cast<WORD>(deviceKey & 0xFFFF);
    for (const DeviceRecord& record : tables.device) {
      if (record.key == key) return record.code;
    }
    log_value("Unable to translate ACB specific status", key);
  }
  for (const StatusRecord& record : tables.general) {
    if (record.status == status) return record.code;
  }
  log_value("ACB Error (not converted to ZERR): ", status);
  return static_cast<ZERR>(status);
}

namespace {

// The log's name comes from a settings file, so it must name a file of the
// machine's drives: a native path elsewhere, or a relative name taken from
// a folder outside the root, would append to the host's own files. Links
// the owner placed inside the root are followed, as for any other name.
bool inside_root(LPCSTR file) {
  const std::string native = zwin::native_path(file);
  const std::string root = zwin::root();
  const std::string top = root == "/" ? root : root + '/';
  // A ".." left in a native name is the file system's and may climb out.
  return native.starts_with(top) && native.find("/../") == std::string::npos && !native.ends_with("/..");
}

}  // namespace

ZERR log_line(LPCSTR message) {
  if (message == nullptr) return ZERR_BAD_POINTER;
  char file[kFileNameRoom];
  if (ZERR status = ZCLGetProfileString("ErrorLog", "Filename", "", file, sizeof file, "Zivra200.ini")) {
    return status;
  }
  // No file named: logging is off.
  if (file[0] == '\0') return ZERR_OK;
  if (!inside_root(file)) return ZERR_WRITE;
  return ZCLLogMsgToFile(message, file);
}

ZERR log_value(LPCSTR message, DWORD value) {
  if (message == nullptr) return ZERR_BAD_POINTER;
  char line[kLineRoom];
  const size_t length = strnlen(message, kMessageMax);
  std::memcpy(line, message, length);
  std::snprintf(line + length, sizeof line - length, " 0x%08x", static_cast<unsigned>(value));
  return log_line(line);
}

}  // namespace zrq
