#pragma once
// Translation of board statuses into ZERR codes over a pair of tables: the
// scanning API and the board module each keep their own pair and share the
// rules. A status whose high word is 0xBABA (a failure of the binding
// itself) carries its ZERR code in the low word; a scanner or printer
// status with a device reason is looked up by the reason first; then the
// general table, searched from the front. A status no table knows is
// logged and comes back unchanged.

#include <span>

#include "win/types.h"
#include "zerr.h"

namespace zrq {

// A board status and its ZERR.
struct StatusRecord {
  DWORD status;
  ZERR code;
};

// A device reason (the low word of the caller's key) and its ZERR.
struct DeviceRecord {
  WORD key;
  WORD spare;
  ZERR code;
};

struct StatusTables {
  std::span<const StatusRecord> general;
  std::span<const DeviceRecord> device;
};

ZERR translate_status(const StatusTables& tables, DWORD status, DWORD deviceKey);

// The error log: one time-stamped line in the file that "Zivra200.ini"
// [ErrorLog] Filename names (none named: nothing is written, 0).
ZERR log_line(LPCSTR message);
// The message (at most 2035 characters of it), " 0x" and the value as eight
// lower-case hexadecimal digits.
ZERR log_value(LPCSTR message, DWORD value);

}  // namespace zrq
