// ZVScannerGetSettings and ZVScannerSetSettings: the scan modes of srGet
// between the session and the scanner. Block scanners move them as the
// scanner block (command 143) and its seven mode values (command 144), then
// get their make-specific option commands; attribute scanners item by item.
// An attempt that fails on a stale scanner (status 0x2xxx in the block
// command's answer) reserves the scanner again and runs once more.

#include <cstring>

#include "command_blocks.h"
#include "scanner_channel.h"
#include "scanner_open.h"
#include "session.h"
#include "session_roads.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/helpers.h"
#include "zrq/scanner.h"

namespace zrq::scanner {
namespace {

// Both exported calls resolve the session, check that its scanner is open, and then part ways: a
// session without hardware passes the work on as a process command, the others run it through
// with_repetition. Inside, the model code picks attributes or block commands. A get sets
// bScanValid from its outcome, and a set on hardware is refused until it is true. uScanMode and
// the function word describe the same choice: normalise derives the first from the second after a
// get, function_of_mode does the reverse before a set.
constexpr ZERR kNotValid = -110;
constexpr ZERR kNotCapable = -33;
// Refresh comes before a group of values is read, apply after a group has been set.
constexpr WORD kOpValue = 1, kOpRefresh = 2, kOpSet = 5, kOpApply = 6;

// Offsets in the scanner block.
constexpr size_t kWidth = 36, kHeight = 38, kModes = 40;

// Only block commands fill pair. On the attribute path it stays 0, so stale() is false there and
// an attempt is not repeated.
struct Attempt {
  DWORD pair[2] = {0, 0};  // of the attempt's last block command
  ZERR paper = 0;
};

bool attribute_scanner(const ZVSession& s) { return s.board[0].modelCode == 11 || s.board[0].modelCode == 12; }

// Only bits 12 to 15 count: 0x2105 & 0xF000 is 0x2000 and stale, while the initial 0 is not.
bool stale(const Attempt& attempt) { return (attempt.pair[0] & 0xF000) == 0x2000; }

// sDim holds the width in bytes 0 and 1 and the height in bytes 2 and 3.
void set_dimensions(ZVSession& s, WORD width, WORD height) {
  std::memcpy(s.sDim, &width, 2);
  std::memcpy(s.sDim + 2, &height, 2);
}

// Resolution, size, source, direction, density and contrast in their
// single forms; the scan mode from the function word.
void normalise(ZVSession& s) {
  // A marker bit displaces the other bits of its field: a dpi of 0x108 becomes 0x100. Fields
  // without the marker are left alone, and direction merely loses its 0x4.
  ZVScannerModes& m = s.srGet.modes;
  if (m.dpi & 0x100) m.dpi = 0x100;
  if (m.size & 0x10000) m.size = 0x10000;
  if (m.source & 0x4) m.source = 0x4;
  m.direction &= static_cast<WORD>(~0x4);
  if (m.density & 0x200) m.density = 0x200;
  if (m.contrast & 0x200) m.contrast = 0x200;
  // The first match wins, so a function of 0x804 gives mode 1; with none of the three bits set the
  // mode is 2.
  if (m.function & 0x4) s.uScanMode = 1;
  else if (m.function & 0x800) s.uScanMode = 4;
  else if (m.function & 0x8) s.uScanMode = 0x8000;
  else s.uScanMode = 2;
}

// A paper-out or jam status met by any step of the attempt is kept.
ZERR block_status(AcbStatus status, Attempt& attempt) {
  ZERR paper = 0;
  const ZERR result = ZVXlateAcbError(status, attempt.pair, &paper);
  // Overwritten only by another nonzero status, so a later step without paper trouble does not
  // wipe out an earlier jam.
  if (paper != 0) attempt.paper = paper;
  return result;
}

// Reserving again: the slave and master scanners are reset, the handles
// closed, and the scanner reserved as at its open.
ZERR reserve_again(ZVSession& s) {
  if (!s.bHardware) return ZPM_CallProcessProc(s.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_DEFAULTS, 0, 0, 0);
  // The order counts: the slave goes before the master, and the handles are closed before the
  // master's reset. The results of the resets are not looked at; reserve() gives the verdict.
  if (s.bSlaveOpen && s.board[1].bScanResv) acb::AcbPcbCmd151(s.board[1].hdl);
  if (attribute_scanner(s)) close_handles(s);
  acb::AcbPcbCmd151(s.board[0].hdl);
  // Cleared before reserve() runs, so a failure there does not by itself ask for another
  // reservation.
  s.bReserveRetry = FALSE;
  s.board[0].bScanResv = s.board[1].bScanResv = FALSE;
  s.bReserved = FALSE;
  return reserve(s);
}

// At most two passes. body may run twice, so it has to start from the beginning each time and put
// its findings in the Attempt it is given.
template <typename Body>
ZERR with_repetition(ZVSession& s, Attempt& attempt, Body body) {
  for (int pass = 0;; ++pass) {
    // A fresh Attempt for each pass, or the stale status and paper status of the first would be
    // taken for those of the second.
    attempt = Attempt{};
    // The flag can already be set on the first pass, left by an earlier call; the scanner is then
    // reserved before the body is tried at all.
    ZERR status = s.bReserveRetry ? reserve_again(s) : ZERR_OK;
    if (status == ZERR_OK) status = body(attempt);
    if (status == ZERR_OK || !stale(attempt)) return status;
    // Set before the pass is checked: a second stale failure returns to the caller but leaves the
    // flag, and the next call begins by reserving.
    s.bReserveRetry = TRUE;
    if (pass == 1) return status;
  }
}

ZERR attribute(ZVSession& s, DWORD handle, WORD op, WORD item, DWORD value, DWORD* out, Attempt& attempt) {
  ZERR paper = 0;
  ZERR status = ZVScnAttr(s.board[0].hdl, handle, op, item, value, nullptr, nullptr, out, nullptr, &paper);
  if (paper != 0) attempt.paper = paper;
  return status;
}

// The attributes of the scan modes, in their order on the scanner.
struct ModeItem {
  WORD item;
  size_t offset;  // in ZVScannerModes
  size_t width;
};
// Items 3 and 4 are absent because they are the page width and height, which read_page_size
// fetches and no set writes.
constexpr ModeItem kModeItems[] = {
    {1, offsetof(ZVScannerModes, dpi), 4},          {2, offsetof(ZVScannerModes, size), 4},
    {5, offsetof(ZVScannerModes, source), 2},       {6, offsetof(ZVScannerModes, destination), 2},
    {7, offsetof(ZVScannerModes, direction), 2},    {8, offsetof(ZVScannerModes, density), 2},
    {9, offsetof(ZVScannerModes, contrast), 2},     {10, offsetof(ZVScannerModes, data_type), 2},
    {11, offsetof(ZVScannerModes, function), 4},    {12, offsetof(ZVScannerModes, dither), 2},
};
static_assert(std::size(kModeItems) == 10);

DWORD mode_value(const ZVScannerModes& m, const ModeItem& row) {
  // Starts at 0 because a two-byte field fills only the low half; the upper half would otherwise
  // be undefined.
  DWORD v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&m) + row.offset, row.width);
  return v;
}
// Keeps the low bytes that fit: 0x12345 stored in a two-byte field becomes 0x2345.
void set_mode_value(ZVScannerModes& m, const ModeItem& row, DWORD v) {
  std::memcpy(reinterpret_cast<BYTE*>(&m) + row.offset, &v, row.width);
}

ZERR read_page_size(ZVSession& s, Attempt& attempt) {
  const DWORD handle = s.board[0].hScan[0];
  DWORD width = 0, height = 0;
  if (ZERR status = attribute(s, handle, kOpRefresh, 0, 0, nullptr, attempt)) return status;
  if (ZERR status = attribute(s, handle, kOpValue, 3, 0, &width, attempt)) return status;
  if (ZERR status = attribute(s, handle, kOpValue, 4, 0, &height, attempt)) return status;
  set_dimensions(s, static_cast<WORD>(width), static_cast<WORD>(height));
  return ZERR_OK;
}

// Each value goes straight into the session, so a failure midway leaves old and new modes mixed.
// get() then clears bScanValid, which keeps a set from sending them to the hardware.
ZERR get_attributes(ZVSession& s, Attempt& attempt) {
  const DWORD handle = s.board[0].hScan[0];
  if (ZERR status = attribute(s, handle, kOpRefresh, 0, 0, nullptr, attempt)) return status;
  for (const ModeItem& row : kModeItems) {
    DWORD value = 0;
    if (ZERR status = attribute(s, handle, kOpValue, row.item, 0, &value, attempt)) return status;
    set_mode_value(s.srGet.modes, row, value);
  }
  return read_page_size(s, attempt);
}

ZERR get_block(ZVSession& s, Attempt& attempt) {
  BYTE block[136] = {};
  const AcbStatus status = acb::AcbPcbCmd143(s.board[0].hdl, block, attempt.pair);
  if (ZERR result = block_status(status, attempt)) return result;
  WORD width = 0, height = 0;
  std::memcpy(&width, block + kWidth, 2);
  std::memcpy(&height, block + kHeight, 2);
  set_dimensions(s, width, height);
  return ZERR_OK;
}

ZERR get(HANDLE token, ZERR* paper) {
  ZVSession* s = ZVSessionResolve(token);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  ZERR status = roads::scanner_open_check(*s);
  if (status == ZERR_OK) {
    // Cleared only once the open check has passed; before that the caller's variable is left
    // untouched.
    if (paper != nullptr) *paper = 0;
    if (!s->bHardware) {
      status = ZPM_CallProcessProc(s->hSweng, ZPM_MSG_COMMAND, ZPM_CMD_READ_SCANNER, 0, 0, 0);
    } else {
      Attempt attempt;
      status = with_repetition(*s, attempt, [&](Attempt& a) {
        ZERR result = attribute_scanner(*s) ? get_attributes(*s, a) : get_block(*s, a);
        if (result == ZERR_OK) normalise(*s);
        return result;
      });
      if (paper != nullptr) *paper = attempt.paper;
    }
  }
  // A failed open check also ends up here and makes the settings invalid.
  s->bScanValid = status == ZERR_OK;
  return status;
}

// The scan mode as function bits; -33 for a mode of no form.
ZERR function_of_mode(ZVSession& s) {
  // Changes only the bits 0x4, 0x8 and 0x800 and keeps the rest: 0x40008 in mode 1 becomes 0x4000C
  // and then, without 0x808, 0x40004.
  DWORD& f = s.srGet.modes.function;
  switch (s.uScanMode) {
    case 1: f = (f | 0x4) & ~0x808u; return ZERR_OK;
    case 2: f &= ~0x80Cu; return ZERR_OK;
    case 4: f = (f | 0x800) & ~0xCu; return ZERR_OK;
    case 0x8000: f = (f | 0x8) & ~0x804u; return ZERR_OK;
    default: return kNotCapable;
  }
}

// Each open handle gets the full list and its own apply; slots holding 0 are not open and are
// passed over.
ZERR set_attributes(ZVSession& s, Attempt& attempt) {
  for (DWORD handle : s.board[0].hScan) {
    if (handle == 0) continue;
    for (const ModeItem& row : kModeItems) {
      DWORD value = mode_value(s.srGet.modes, row);
      // Bit 0x40000 is withheld from the scanner only; the session's function word keeps it.
      if (row.item == 11) value &= ~0x40000u;
      if (ZERR status = attribute(s, handle, kOpSet, row.item, value, nullptr, attempt)) return status;
    }
    if (ZERR status = attribute(s, handle, kOpApply, 0, 0, nullptr, attempt)) return status;
  }
  // The page size is read back, from the front handle, since the modes just applied may have
  // changed it.
  return read_page_size(s, attempt);
}

ZERR set_block(ZVSession& s, Attempt& attempt) {
  const ZVScannerModes& m = s.srGet.modes;
  // Two-byte fields travel in pairs, the second in the upper half: a source of 2 with a
  // destination of 1 gives 0x00010002.
  const DWORD values[7] = {m.dpi,
                           m.size,
                           m.source | static_cast<DWORD>(m.destination) << 16,
                           m.direction | static_cast<DWORD>(m.density) << 16,
                           m.contrast | static_cast<DWORD>(m.data_type) << 16,
                           m.function,
                           m.dither | static_cast<DWORD>(m.spare) << 16};
  DWORD dimensions = 0;
  const AcbStatus status = acb::AcbPcbCmd144(s.board[0].hdl, values, &dimensions, attempt.pair);
  if (ZERR result = block_status(status, attempt)) return result;
  // The options follow the modes. If they fail, the page size is not read back, though the scanner
  // has already accepted the modes.
  if (ZERR result = apply_options(s)) return result;
  return get_block(s, attempt);
}

ZERR set(HANDLE token, ZERR* paper) {
  ZVSession* s = ZVSessionResolve(token);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = roads::scanner_open_check(*s)) return status;
  if (paper != nullptr) *paper = 0;
  if (!s->bHardware) return ZPM_CallProcessProc(s->hSweng, ZPM_MSG_COMMAND, ZPM_CMD_APPLY_SCANNER, 0, 0, 0);
  // Stands after the branch for sessions without hardware, which therefore need no earlier get.
  if (!s->bScanValid) return kNotValid;
  // Done once, outside the repetition: a mode of no form is refused before the scanner is touched.
  if (ZERR status = function_of_mode(*s)) return status;
  Attempt attempt;
  const ZERR status = with_repetition(*s, attempt, [&](Attempt& a) {
    return attribute_scanner(*s) ? set_attributes(*s, a) : set_block(*s, a);
  });
  // Reported whether the set succeeded or failed, and taken from the last pass.
  if (paper != nullptr) *paper = attempt.paper;
  return status;
}

}  // namespace
}  // namespace zrq::scanner

ZRQAPI ZERR WINAPI ZVScannerGetSettings(HANDLE session, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::get(session, paperStatus); });
}

ZRQAPI ZERR WINAPI ZVScannerSetSettings(HANDLE session, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::set(session, paperStatus); });
}
