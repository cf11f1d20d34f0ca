// The session settings table: built from the source list with the first
// session, shared with a use count, destroyed with the last.

#include "session_table.h"

#include <array>
#include <utility>

#include "services/shared_table.h"
#include "services/statuses.h"
#include "zcl/exception.h"

namespace zrq::session {
namespace {

// Defaults of the blocks.
constexpr BYTE kZeros[258] = {};
constexpr LONG kPickDefault[5] = {4, 0, 0, 0, 0};   // pixels, an empty rectangle
constexpr WORD kClipDefault[4] = {0, 0, 3000, 3000};

// Expands to two initialisers, the offset and the size of a session member, so a row cannot pair
// one member's offset with another's size.
#define FIELD(member)                                 \
  static_cast<DWORD>(offsetof(ZVSession, member)), \
      static_cast<DWORD>(sizeof(std::declval<ZVSession&>().member))
// The three DEF macros each fill the same two fields, a data pointer and a number. A null pointer
// is what tells add_row to use the number.
#define DEF_TEXT(text) text, 0
#define DEF_BYTES(block) block, 0
#define DEF_NUMBER(number) nullptr, number

constexpr std::array<SettingRow, kSettingCount> kRows{{
#include "session_table_rows.inc"
}};

#undef FIELD
#undef DEF_TEXT
#undef DEF_BYTES
#undef DEF_NUMBER

// Checks the rows at compile time. Ids must rise strictly, which rules out duplicates as well as
// wrong order, and slots must lie inside the session's arrays; a negative slot means none.
constexpr bool rows_consistent() {
  for (size_t i = 0; i < kRows.size(); ++i) {
    const SettingRow& row = kRows[i];
    if (i > 0 && kRows[i - 1].id >= row.id) return false;
    if (row.capSlot >= kSessionCapWords || row.rangeSlot >= kSessionRanges) return false;
    // Every field holds its elements, except the flag view of the 16-bit
    // board functions word, which reads the zero word behind it too.
    if (row.id != ZVS_srGet_board_functions_flag && row.fieldSize != row.count * row.elementSize) return false;
  }
  return true;
}
static_assert(rows_consistent());

// A static inside the function is constructed on first use, so it does not depend on the order in
// which other files' globals are set up.
zrq::SharedTable& shared() {
  static zrq::SharedTable instance;
  return instance;
}

// Byte offset of a slot in an array of 4-byte words: slot 3 lies 12 bytes after base.
DWORD at(DWORD base, int slot) { return base + static_cast<DWORD>(sizeof(DWORD)) * static_cast<DWORD>(slot); }

ZERR add_row(ZCLSETTable table, const SettingRow& row) {
  const DWORD capOffset = row.capSlot >= 0 ? at(offsetof(ZVSession, capWords), row.capSlot) : 0;
  LONG minimum = row.minimum;
  LONG maximum = row.maximum;
  // With a range slot, the minimum and maximum handed to the table become offsets into the
  // session, so each session has its own bounds. The row's constants still go along as the last
  // two arguments.
  if (row.rangeSlot >= 0) {
    minimum = static_cast<LONG>(at(offsetof(ZVSession, rangeMin), row.rangeSlot));
    maximum = static_cast<LONG>(at(offsetof(ZVSession, rangeMax), row.rangeSlot));
  }
  const DWORD_PTR defaultValue =
      row.defaultData != nullptr ? reinterpret_cast<DWORD_PTR>(row.defaultData) : DWORD_PTR{row.defaultNumber};
  return ZCLSETAdd(table, row.id, row.flags, row.group, minimum, maximum, row.bitMask, 0, row.capability,
                   defaultValue, row.name, row.type, row.elementSize, row.offset, capOffset, 0,
                   row.count * row.elementSize, row.minimum, row.maximum);
}

ZERR build(ZCLSETTable* out) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  for (const SettingRow& row : kRows) {
    if (ZERR status = add_row(table, row)) {
      // Destroys the partly filled table, so a failed build leaves nothing behind and *out
      // unchanged.
      ZCLSETTableDestroy(table);
      return status;
    }
  }
  *out = table;
  return ZERR_OK;
}

}  // namespace

std::span<const SettingRow> rows() { return kRows; }

ZCLSETTable table() { return shared().current(); }

ZERR table_open(ZVSession& session) {
  return zcl::guarded("SATABLE", __LINE__, [&]() -> ZERR {
    ZCLSETTable table = 0;
    if (ZERR status = shared().acquire(build, &table)) return status;
    // The session is marked open before it is initialised. If the initialisation fails,
    // table_close can still give back the use count taken by acquire.
    session.bTableOpen = TRUE;
    session.hTable = table;
    return ZCLSETTableInitialize(table, &session);
  });
}

ZERR table_close(ZVSession& session) {
  return zcl::guarded("SATABLE", __LINE__, [&]() -> ZERR {
    if (!session.bTableOpen) return ZERR_OK;
    // The flag is cleared before the release, so a second close returns success and does not lower
    // the use count twice.
    session.bTableOpen = FALSE;
    session.hTable = 0;
    return shared().release(&session);
  });
}

// Gives 1 when the session counts as reserved: an open INI, a reserved scanner on an open board,
// or a reserved software source. For wfScanStop the session's own flag is enough, with hardware
// too.
DWORD include_mask(const ZVSession& session, DWORD id) {
  const bool reserved = session.bIniOpen || (session.bBoardOpen && session.board[0].bScanResv) ||
                        (!session.bHardware && session.bReserved) ||
                        (id == ZVS_wfScanStop && session.bReserved);
  return reserved ? 1 : 0;
}

namespace {
// Turns the table's general state error into the session's own status for a missing reservation;
// other statuses pass unchanged.
ZERR not_reserved(ZERR status) { return status == ZERR_INVALID_STATE ? kZrqNotReserved : status; }
}  // namespace

ZERR table_get(ZVSession& session, DWORD id, LONG index, DWORD size, void* out) {
  // Worked out anew for each access, since the reservation can change between calls.
  const DWORD include = include_mask(session, id);
  return not_reserved(ZCLSETGet(session.hTable, &session, id, index, size, include, 0, out, nullptr));
}

ZERR table_set(ZVSession& session, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  const DWORD include = include_mask(session, id);
  return not_reserved(ZCLSETSet(session.hTable, &session, id, index, size, include, 0, value, nullptr));
}

}  // namespace zrq::session
