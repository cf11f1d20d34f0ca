// One scanner attribute on a board, and the session settings the scanner
// fills, found through the settings table's rows.

#include "scanner_io.h"

#include <algorithm>
#include <cstring>

#include "session/session_table.h"
#include "zrq/scanner.h"

namespace zrq::scanner {
namespace {

// The binary search needs the table sorted by ascending id. lower_bound stops at the next greater
// id when the wanted one is absent, hence the equality test; an unknown id gives null.
const session::SettingRow* row_of(DWORD id) {
  const auto all = session::rows();
  auto found = std::lower_bound(all.begin(), all.end(), id,
                                [](const session::SettingRow& row, DWORD key) { return row.id < key; });
  return found != all.end() && found->id == id ? &*found : nullptr;
}

BYTE* field(ZVSession& s, const session::SettingRow& row) { return reinterpret_cast<BYTE*>(&s) + row.offset; }

}  // namespace

ZERR attribute(const ZVBoard& board, DWORD handle, WORD op, WORD item, DWORD value, DWORD* out, Attempt& attempt) {
  ZERR paper = 0;
  const ZERR status = ZVScnAttr(board.hdl, handle, op, item, value, nullptr, nullptr, out, nullptr, &paper);
  // Only a nonzero status is written, so a later step that goes well does not wipe out a paper
  // condition met earlier in the same attempt.
  if (paper != 0) attempt.paper = paper;
  return status;
}

// Open handles are packed to the front: with only the back open, handles[0] is the back. Entries
// from the returned count on are not written.
int open_handles(const ZVSession& s, DWORD (&handles)[2]) {
  int count = 0;
  for (DWORD handle : s.board[0].hScan) {
    if (handle != 0) handles[count++] = handle;
  }
  return count;
}

DWORD value_of(const ZVSession& s, DWORD id) {
  const session::SettingRow* row = row_of(id);
  DWORD value = 0;
  if (row != nullptr) {
    // A narrower field is widened with zeros, not by sign: a 2-byte 0xFFFF reads as 65535.
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&s) + row->offset, std::min<DWORD>(row->fieldSize, 4));
  }
  return value;
}

void store(ZVSession& s, DWORD id, DWORD value) {
  if (const session::SettingRow* row = row_of(id)) {
    // A 2-byte field takes the low word, so 0x12345 is stored as 0x2345.
    std::memcpy(field(s, *row), &value, std::min<DWORD>(row->fieldSize, 4));
  }
}

DWORD cap(const ZVSession& s, DWORD id) {
  const session::SettingRow* row = row_of(id);
  // An unknown id, a setting without a capability word and a capability of 0 all read as 0;
  // has_cap tells the last one apart.
  return row == nullptr || row->capSlot < 0 ? 0 : s.capWords[row->capSlot];
}

void set_cap(ZVSession& s, DWORD id, DWORD value) {
  const session::SettingRow* row = row_of(id);
  if (row != nullptr && row->capSlot >= 0) s.capWords[row->capSlot] = value;
}

bool has_cap(DWORD id) {
  const session::SettingRow* row = row_of(id);
  return row != nullptr && row->capSlot >= 0;
}

bool flag_setting(DWORD id) {
  const session::SettingRow* row = row_of(id);
  return row != nullptr && std::strncmp(row->name, "dwf", 3) == 0;
}

bool has_range(DWORD id) {
  const session::SettingRow* row = row_of(id);
  return row != nullptr && row->rangeSlot >= 0;
}

void set_range(ZVSession& s, DWORD id, LONG minimum, LONG maximum) {
  const session::SettingRow* row = row_of(id);
  if (row == nullptr || row->rangeSlot < 0) return;
  s.rangeMin[row->rangeSlot] = minimum;
  s.rangeMax[row->rangeSlot] = maximum;
}

bool in_range(const ZVSession& s, DWORD id, DWORD value) {
  const session::SettingRow* row = row_of(id);
  if (row == nullptr || row->rangeSlot < 0) return true;
  // The comparison is signed, so 0xFFFFFFFF counts as -1 and lies within -5 to 5.
  const LONG v = static_cast<LONG>(value);
  return v >= s.rangeMin[row->rangeSlot] && v <= s.rangeMax[row->rangeSlot];
}

void clear_setting(ZVSession& s, DWORD id) {
  const session::SettingRow* row = row_of(id);
  if (row == nullptr) return;
  std::memset(field(s, *row), 0, row->fieldSize);
  // A session-held range is left in place.
  if (row->capSlot >= 0) s.capWords[row->capSlot] = 0;
}

bool writable(const ZVSession& s, DWORD id) {
  const DWORD value = value_of(s, id);
  // A range takes precedence over the name and the capability, so a ranged setting is judged by
  // its value alone.
  if (has_range(id)) return in_range(s, id, value);
  // One shared bit is enough: with capability 0x3, value 0x6 passes and 0x4 does not. A flag value
  // of 0 is never writable.
  if (flag_setting(id)) return (value & cap(s, id)) != 0;
  return cap(s, id) != 0;
}

}  // namespace zrq::scanner
