// ZVScannerOpen and ZVScannerClose: the make and model check of the board's
// scanner firmware against the scanner database, the reservation of the
// scanner (and its attribute handles), its capabilities, and the release.

#include <cstring>

#include "binding/command_blocks.h"
#include "firmware_check.h"
#include "scanner_caps.h"
#include "scanner_io.h"
#include "scanner_open.h"
#include "session/session.h"
#include "session/session_roads.h"
#include "session/session_table.h"
#include "services/statuses.h"
#include "tilda310.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/helpers.h"
#include "zrq/scanner.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {
namespace {

// Takes a session's scanner and gives it back. Opening checks make and model, reserves the boards,
// opens an attribute scanner's handles, reads the capabilities, then reads the settings and writes
// them once; a failure after the reservation began starts a clean-up. The bScanResv flags and the
// handles in hScan record how far a reservation got, and the clean-up works from them. A software
// source uses the same entry points, with messages to hSweng in place of board commands.
constexpr DWORD kReserveValue = 15;
constexpr WORD kScannerFlagsItem = 17;

ZERR xlate(AcbStatus status) { return ZRQStatusXlate(status, 0); }

// The scanner the board was loaded for must be the one the source names.
ZERR check_make_and_model(ZVSession& session) {
  // The handle is made on the first open and kept in the session; forget does not clear it, so a
  // later open uses it again.
  if (session.hTilda == 0) {
    if (ZERR status = TILInitTilda(&session.hTilda)) return status;
  }
  BYTE state[96] = {};
  // A failure of command 157 is answered as kWrongMake whatever its own status was.
  if (xlate(acb::AcbPcbCmd157(session.board[0].hdl, state)) != ZERR_OK) return kWrongMake;
  return check_firmware(session.hTilda, session.szMakeToken, session.szModelToken, state);
}

ZERR reserve_board(ZVBoard& board) {
  WORD reserved = 0;
  if (ZERR status = xlate(acb::AcbPcbCmd148(board.hdl, &reserved, kReserveValue))) return status;
  // The command can succeed and still grant nothing: a zero answer leaves bScanResv false, so
  // clean-up skips this board, and becomes kZrqAlreadyReserved.
  board.bScanResv = reserved;
  return reserved ? ZERR_OK : kZrqAlreadyReserved;
}

ZERR open_scanner_handles(ZVSession& session) {
  ZVBoard& master = session.board[0];
  DWORD handle = 0, flags = 0;
  if (ZERR status = ZVScnAttr(master.hdl, 0, kOpOpen, 0, 0, &handle, nullptr, nullptr, nullptr, nullptr)) {
    return status;
  }
  // Stored before the next call, so that open can still close this handle if a later step fails.
  master.hScan[0] = handle;
  if (ZERR status = ZVScnAttr(master.hdl, handle, kOpCapability, kScannerFlagsItem, 0, nullptr, nullptr, &flags,
                              nullptr, nullptr)) {
    return status;
  }
  master.scanFlags = flags;
  // Bit 0 of the flags decides whether a second handle is opened, with kOpOpenBack; without it the
  // front handle is enough.
  if ((flags & 1) == 0) return ZERR_OK;
  if (ZERR status = ZVScnAttr(master.hdl, 0, kOpOpenBack, 0, 0, &handle, nullptr, nullptr, nullptr, nullptr)) {
    return status;
  }
  master.hScan[1] = handle;
  return ZERR_OK;
}

void release_reserved(ZVSession& session) {
  for (int n = 1; n >= 0; --n) {
    ZVBoard& board = session.board[n];
    // The flag is kept per board, so after a half-finished reservation just the boards that were
    // granted are released.
    if (!board.bScanResv) continue;
    acb::AcbPcbCmd149(board.hdl);
    board.bScanResv = FALSE;
  }
  session.bReserved = FALSE;
}

ZERR reserve_hardware(ZVSession& session) {
  if (session.bSlaveOpen) {
    if (ZERR status = reserve_board(session.board[1])) return status;
  }
  if (ZERR status = reserve_board(session.board[0])) return status;
  if (attribute_scanner(session)) {
    if (ZERR status = open_scanner_handles(session)) return status;
  }
  // Set last, once the boards and any handles are held; a failure above leaves it as it was.
  session.bReserved = TRUE;
  return ZERR_OK;
}

ZERR reserve_software(ZVSession& session) {
  if (ZERR status = ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_OPEN_SOURCE, 0, 0, 0)) return status;
  if (ZERR status = ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0)) return status;
  session.bReserved = TRUE;
  session.board[0].bScanResv = TRUE;
  return ZERR_OK;
}


ZERR open(HANDLE token) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = roads::scanner_closed_check(*session)) return status;
  if (session->bHardware) {
    if (ZERR status = check_make_and_model(*session)) return status;
  }
  ZERR status = reserve(*session);
  if (status != ZERR_OK) {
    if (session->bHardware) {
      // The handles go before the boards, since closing them still talks to the reserved master
      // board.
      if (attribute_scanner(*session)) close_handles(*session);
      release_reserved(*session);
    }
    return status;
  }
  // The order matters: reading and writing settings both consult the capabilities, and on hardware
  // the write refuses to run until a read has set bScanValid.
  status = read_capabilities(*session);
  if (status == ZERR_OK) status = ZVScannerGetSettings(token, nullptr);
  // Paper out or a jam on the first write is no failure.
  if (status == ZERR_OK) status = ZVScannerSetSettings(token, nullptr);
  // The first failure is what the caller sees; the answer of close is dropped.
  if (status != ZERR_OK) close(*session);
  return status;
}

}  // namespace

// Forgets the scanner: its record, reservations and the validity of the
// settings read from it.
void forget(ZVSession& session) {
  std::memset(&session.srGet, 0, sizeof session.srGet);
  session.bReserved = FALSE;
  session.board[0].bScanResv = session.board[1].bScanResv = FALSE;
  session.board[0].hScan[0] = session.board[0].hScan[1] = 0;
  session.board[0].scanFlags = 0;
  forget_capabilities(session);
  // While bIniOpen is set, the settings keep their validity although the scanner is gone.
  if (!session.bIniOpen) session.bScanValid = FALSE;
}

ZERR reserve(ZVSession& session) {
  return session.bHardware ? reserve_hardware(session) : reserve_software(session);
}

ZERR reserve_again(ZVSession& s) {
  if (!s.bHardware) return ZPM_CallProcessProc(s.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_DEFAULTS, 0, 0, 0);
  if (s.bSlaveOpen && s.board[1].bScanResv) acb::AcbPcbCmd151(s.board[1].hdl);
  if (attribute_scanner(s)) close_handles(s);
  acb::AcbPcbCmd151(s.board[0].hdl);
  // Cleared before reserving, so that with_repetition does not reserve yet again on its next call
  // unless a new stale answer sets it.
  s.bReserveRetry = FALSE;
  s.board[0].bScanResv = s.board[1].bScanResv = FALSE;
  s.bReserved = FALSE;
  return reserve(s);
}

ZERR close_handles(ZVSession& session) {
  ZVBoard& master = session.board[0];
  for (DWORD& handle : master.hScan) {
    if (handle == 0) continue;
    const ZERR status = ZVScnAttr(master.hdl, handle, kOpClose, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Zeroed even when the close failed, so the same handle is not closed twice.
    handle = 0;
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

ZERR close(ZVSession& session) {
  ZERR status = roads::scanner_open_check(session);
  if (status == ZERR_OK && session.bHardware) {
    if (attribute_scanner(session)) status = close_handles(session);
    // The master is released only after its handles closed without error. The slave's answer below
    // is not looked at, and forget runs in every case.
    if (status == ZERR_OK) status = xlate(acb::AcbPcbCmd149(session.board[0].hdl));
    if (session.bSlaveOpen && session.board[1].bScanResv) acb::AcbPcbCmd149(session.board[1].hdl);
  } else if (status == ZERR_OK) {
    status = ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_CLOSE_SOURCE, 0, 0, 0);
  }
  forget(session);
  return status;
}

}  // namespace zrq::scanner

ZRQAPI ZERR WINAPI ZVScannerOpen(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::open(session); });
}

ZRQAPI ZERR WINAPI ZVScannerClose(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&]() -> ZERR {
    ZVSession* record = ZVSessionResolve(session);
    if (record == nullptr) return ZERR_BAD_HANDLE;
    return zrq::scanner::close(*record);
  });
}
