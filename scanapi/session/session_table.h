#pragma once
// The session settings table: 296 settings, shared by every session of the
// process with a use count, and the checked reads and writes of the session's
// own settings.

#include <span>

#include "session.h"
#include "zcl/settings.h"
#include "zrq/session_settings.h"

namespace zrq::session {

// One row of the table as the source list gives it.
struct SettingRow {
  DWORD id;
  const char* name;
  DWORD type;
  DWORD flags;
  DWORD group;
  LONG minimum;
  LONG maximum;
  DWORD capability;  // the fixed capability, or the capability word's start value
  int capSlot;       // capability word of the session, -1 none
  int rangeSlot;     // session-held minimum and maximum, -1 none
  DWORD bitMask;
  DWORD count;
  DWORD elementSize;
  DWORD offset;      // of the field in ZVSession
  DWORD fieldSize;
  const void* defaultData;  // strings and blocks
  DWORD defaultNumber;
};

inline constexpr size_t kSettingCount = 296;

// The rows in ascending id.
std::span<const SettingRow> rows();

// Takes one use of the shared table (building it with the first) and writes
// every default into the session. The table's statuses.
ZERR table_open(ZVSession& session);

// Gives the session's use back; the last one destroys the table.
ZERR table_close(ZVSession& session);

// The shared table (0 while no session is open).
ZCLSETTable table();

// The include mask of a request on id: 1 when the scanner is reserved in one
// of the ways that admit group-1 settings, else 0.
DWORD include_mask(const ZVSession& session, DWORD id);

// Reads and writes through the table, -130 reported as -112.
ZERR table_get(ZVSession& session, DWORD id, LONG index, DWORD size, void* out);
ZERR table_set(ZVSession& session, DWORD id, LONG index, DWORD size, DWORD_PTR value);

}  // namespace zrq::session
