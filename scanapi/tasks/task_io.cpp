// Board traffic and settings access shared by the board tasks, the scan
// jobs and the image store.

#include <algorithm>

#include "binding/acb_binding.h"
#include "board_tasks.h"
#include "binding/command_blocks.h"
#include "session/session_table.h"
#include "zrq/helpers.h"

namespace zrq::tasks {

// Carries messages, block writes and setting values between the session and its boards. Board
// calls come back through xlate, so callers see ZERR codes, and outgoing and incoming bytes pass
// through to_board, which converts them in place only for a board with bSwap set. Settings are
// found by id in the session's row table and read or written at the row's offset inside ZVSession,
// while capabilities go through the session table's own get and set.
ZERR xlate(AcbStatus status) { return ZRQStatusXlate(status, 0); }

void to_board(const ZVBoard& board, BYTE* bytes, const char* format) {
  if (board.bSwap != 0 && format != nullptr) acb::AcbDynSwap(bytes, format);
}

ZERR send_message(const ZVBoard& board, DWORD task, const Message& m) {
  BYTE bytes[kMessageSize] = {};
  put16(bytes, 0, m.code);
  put16(bytes, 2, m.sub);
  put32(bytes, 4, m.first);
  put32(bytes, 8, m.second);
  put32(bytes, 12, m.third);
  to_board(board, bytes, kMessageFormat);
  return xlate(acb::AcbPcbSendMessage(board.hdl, bytes, task));
}

namespace {
Message decode(const ZVBoard& board, BYTE* bytes) {
  to_board(board, bytes, kMessageFormat);
  return {get16(bytes, 0), get16(bytes, 2), get32(bytes, 4), get32(bytes, 8), get32(bytes, 12)};
}
}  // namespace

// Leaves *message untouched when the take fails, so the status must be tested first; the flush
// loops end on that status.
ZERR take_message(const ZVBoard& board, DWORD task, Message* message) {
  BYTE bytes[kMessageSize] = {};
  if (ZERR status = xlate(acb::AcbPcbGetMessage(board.hdl, bytes, task))) return status;
  *message = decode(board, bytes);
  return ZERR_OK;
}

ZERR write_block(const ZVBoard& board, DWORD address, const BYTE* bytes, DWORD size, const char* format) {
  // The conversion works in place, so it runs on a copy and the caller's bytes stay in host order
  // for a later write.
  BYTE copy[kTaskBlockMax + 256];
  if (size > sizeof copy) return ZERR_BAD_PARAM;
  std::memcpy(copy, bytes, size);
  to_board(board, copy, format);
  return xlate(acb::AcbDynWriteNByte(board.hdl, copy, address, size));
}

namespace {

const session::SettingRow* row(DWORD id) {
  const auto all = session::rows();
  const auto found = std::lower_bound(all.begin(), all.end(), id,
                                       [](const session::SettingRow& r, DWORD key) { return r.id < key; });
  // The binary search needs the rows in ascending id order. For an absent id it stops at the next
  // larger one, hence the equality test.
  return found != all.end() && found->id == id ? &*found : nullptr;
}

}  // namespace

// Settings are read and written at their fields: the task code runs below
// the table's group and capability tests, as the settings' owner.
DWORD setting(ZVSession& s, DWORD id, DWORD fallback) {
  const session::SettingRow* r = row(id);
  if (r == nullptr || r->fieldSize == 0) return fallback;
  const BYTE* field = reinterpret_cast<const BYTE*>(&s) + r->offset;
  DWORD value = 0;
  std::memcpy(&value, field, std::min<DWORD>(r->elementSize, 4));
  if (r->elementSize == 2) value &= 0xFFFF;
  // A masked row reads as a flag: field 0x6 with mask 0x4 gives 1, not 4.
  if (r->bitMask != 0) value = (value & r->bitMask) != 0 ? 1 : 0;
  return value;
}

void set_setting(ZVSession& s, DWORD id, DWORD value) {
  const session::SettingRow* r = row(id);
  if (r == nullptr || r->fieldSize == 0) return;
  BYTE* field = reinterpret_cast<BYTE*>(&s) + r->offset;
  if (r->bitMask != 0) {
    DWORD word = 0;
    // Flags share their word with others, so the whole word is read, changed and put back:
    // clearing mask 0x4 in 0x5 leaves 0x1.
    std::memcpy(&word, field, 4);
    word = value != 0 ? (word | r->bitMask) : (word & ~r->bitMask);
    std::memcpy(field, &word, 4);
    return;
  }
  std::memcpy(field, &value, std::min<DWORD>(r->elementSize, 4));
}

DWORD capability(ZVSession& s, DWORD id) {
  DWORD value = 0;
  // A failed read gives 0, which callers can't tell from a capability of 0.
  if (session::table_get(s, id, ZCLSET_IDX_CAP, sizeof value, &value) != ZERR_OK) return 0;
  return value;
}

void set_capability(ZVSession& s, DWORD id, DWORD value) { session::table_set(s, id, ZCLSET_IDX_CAP, 4, value); }

DWORD function_capability(ZVSession& s) {
  const session::SettingRow* r = row(ZVS_srGet_modes_function_1);
  return r != nullptr && r->capSlot >= 0 ? s.capWords[r->capSlot] : 0;
}

bool scanner_duplex(ZVSession& s) { return capability(s, ZVS_bDuplex) == 2 && s.bDuplex; }

}  // namespace zrq::tasks
