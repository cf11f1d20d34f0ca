// ZVScannerGetSettings: the scan modes, page size and the settings beyond
// them read from the scanner into the session. Block scanners give theirs as
// the scanner block (command 143), attribute scanners item by item. An
// attempt that fails on a stale scanner (status 0x2xxx in the block
// command's answer) reserves the scanner again and runs once more.

#include <cstring>

#include "binding/command_blocks.h"
#include "scanner_io.h"
#include "scanner_modes.h"
#include "scanner_open.h"
#include "scanner_specific.h"
#include "session/session.h"
#include "session/session_roads.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/scanner.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {
namespace {

// Reads the scanner's settings into the session, and holds the retry loop and status helpers that
// the writing side uses too. A read runs as a body under with_repetition, which hands it a fresh
// Attempt; the board calls leave their status words and any paper condition there. Attribute
// scanners are asked item by item, while a block scanner gives its page size in one block. The
// outcome is kept in bScanValid, which a later write to a hardware scanner requires.
constexpr WORD kRotationItem = 120;

// Only the top four bits of the first status word count: 0x2003 is stale, 0x3003 is not.
bool stale(const Attempt& attempt) { return (attempt.pair[0] & 0xF000) == 0x2000; }

// Resolution, size, source, direction, density and contrast in their
// single forms.
void normalise(ZVScannerModes& m) {
  // A special bit replaces the whole value, so 0x140 becomes 0x100 and later comparisons meet a
  // single form.
  if (m.dpi & 0x100) m.dpi = 0x100;
  if (m.size & 0x10000) m.size = 0x10000;
  if (m.source & 0x4) m.source = 0x4;
  m.direction &= static_cast<WORD>(~0x4);
  if (m.density & 0x200) m.density = 0x200;
  if (m.contrast & 0x200) m.contrast = 0x200;
}

DWORD scan_mode_of(DWORD function) {
  // The reverse of function_of_mode on the writing side. The tests run in order, so bit 0x4 wins
  // if several are set, and none of the three means mode 2.
  if (function & 0x4) return 1;
  if (function & 0x800) return 4;
  if (function & 0x8) return 0x8000;
  return 2;
}

// Bits per sample (351: 1, 4 or 8) and samples per pixel (352: one or
// three) as the session's flags.
ZERR get_colour(ZVSession& s, Attempt& attempt) {
  // Both are skipped only when neither capability goes beyond its lowest bit; otherwise both items
  // are read.
  if (cap(s, ZVS_dwScanBitsPerSamp) < 2 && cap(s, ZVS_dwScanSampPerPixel) < 2) return ZERR_OK;
  const ZVBoard& board = s.board[0];
  DWORD bits = 0, samples = 0;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 351, 0, &bits, attempt)) return status;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 352, 0, &samples, attempt)) return status;
  // The session keeps flags, not counts: 1, 4 and 8 bits become 1, 2 and 4, and three samples
  // become 2.
  s.dwScanBitsPerSamp = bits == 1 ? 1 : bits == 4 ? 2 : 4;
  s.dwScanSampPerPixel = samples == 1 ? 1 : 2;
  return ZERR_OK;
}

ZERR get_attributes(ZVSession& s, Attempt& attempt) {
  const ZVBoard& board = s.board[0];
  const DWORD handle = board.hScan[0];
  if (ZERR status = attribute(board, handle, kOpRefresh, 0, 0, nullptr, attempt)) return status;
  if (s.srGet.rotationCap != 0) {
    DWORD handles[2];
    // Rotation is read from each open handle; the mode items and the page size below come from the
    // front handle alone.
    const int count = open_handles(s, handles);
    for (int i = 0; i < count; ++i) {
      if (ZERR status = attribute(board, handles[i], kOpValue, kRotationItem, 0, &s.srGet.rotation[i], attempt)) {
        return status;
      }
    }
  }
  for (const ModeItem& row : kModeItems) {
    DWORD value = 0;
    if (ZERR status = attribute(board, handle, kOpValue, row.item, 0, &value, attempt)) return status;
    set_mode_value(s.srGet.modes, row, value);
  }
  DWORD width = 0, height = 0;
  if (ZERR status = attribute(board, handle, kOpValue, 3, 0, &width, attempt)) return status;
  if (ZERR status = attribute(board, handle, kOpValue, 4, 0, &height, attempt)) return status;
  set_dimensions(s, static_cast<WORD>(width), static_cast<WORD>(height));
  return get_colour(s, attempt);
}

ZERR get_hardware(ZVSession& s, Attempt& attempt) {
  // Taken before the read, because set_attributes items below overwrite the session's modes.
  const ZVScannerModes before = s.srGet.modes;
  ZERR status = attribute_scanner(s) ? get_attributes(s, attempt) : read_block_dimensions(s, attempt);
  if (status != ZERR_OK) return status;
  ZVScannerModes& m = s.srGet.modes;
  normalise(m);
  // With the ACE panel the scanner holds the panel's values, not the session's own, so the three
  // fields that ace_modes may change are put back. This must come before the scan mode is derived
  // from the function word.
  if (s.bBHAceEnable && s.bAcePanel) {
    m.density = before.density;
    m.contrast = before.contrast;
    m.function = before.function;
  }
  s.uScanMode = scan_mode_of(m.function);
  if (ZERR result = get_endorser(s, attempt)) return result;
  if (attribute_scanner(s) && s.board[0].bScanResv) return get_specific(s, attempt);
  return ZERR_OK;
}

ZERR get(HANDLE token, ZERR* paper) {
  ZVSession* s = ZVSessionResolve(token);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  ZERR status = roads::scanner_open_check(*s);
  if (status == ZERR_OK) {
    if (paper != nullptr) *paper = 0;
    if (!s->bHardware) {
      status = ZPM_CallProcessProc(s->hSweng, ZPM_MSG_COMMAND, ZPM_CMD_READ_SCANNER, 0, 0, 0);
    } else {
      Attempt attempt;
      status = with_repetition(*s, attempt, [&](Attempt& a) { return get_hardware(*s, a); });
      if (paper != nullptr) *paper = attempt.paper;
    }
  }
  // Any failure clears the flag, a refused open check included, so old settings no longer count as
  // valid.
  s->bScanValid = status == ZERR_OK;
  return status;
}

}  // namespace

ZERR with_repetition(ZVSession& s, Attempt& attempt, const std::function<ZERR(Attempt&)>& body) {
  for (int pass = 0;; ++pass) {
    // A fresh record for each pass, so that a stale status from the first cannot decide the
    // second.
    attempt = Attempt{};
    // The flag may still be set from an earlier call, in which case even the first pass begins by
    // reserving again.
    ZERR status = s.bReserveRetry ? reserve_again(s) : ZERR_OK;
    if (status == ZERR_OK) status = body(attempt);
    if (status == ZERR_OK || !stale(attempt)) return status;
    // After a first stale answer the next pass reserves again and runs the body from its start.
    // After a second one the call ends with the flag still set, leaving the new reservation to the
    // next call.
    s.bReserveRetry = TRUE;
    if (pass == 1) return status;
  }
}

void set_dimensions(ZVSession& s, WORD width, WORD height) {
  // Width takes the first two bytes and height the next two, the same four bytes that
  // write_modes_block fills from command 144.
  std::memcpy(s.sDim, &width, 2);
  std::memcpy(s.sDim + 2, &height, 2);
}

ZERR block_status(AcbStatus status, Attempt& attempt) {
  ZERR paper = 0;
  const ZERR result = ZVXlateAcbError(status, attempt.pair, &paper);
  // Overwritten only by a new paper condition, so a later command without one does not erase what
  // an earlier command reported.
  if (paper != 0) attempt.paper = paper;
  return result;
}

ZERR read_block_dimensions(ZVSession& s, Attempt& attempt) {
  BYTE block[136] = {};
  const AcbStatus status = acb::AcbPcbCmd143(s.board[0].hdl, block, attempt.pair);
  if (ZERR result = block_status(status, attempt)) return result;
  WORD width = 0, height = 0;
  // Just the page size is taken from the block; the session's scan modes stay as they were.
  std::memcpy(&width, block + kBlockWidth, 2);
  std::memcpy(&height, block + kBlockHeight, 2);
  set_dimensions(s, width, height);
  return ZERR_OK;
}

}  // namespace zrq::scanner

ZRQAPI ZERR WINAPI ZVScannerGetSettings(HANDLE session, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::get(session, paperStatus); });
}
