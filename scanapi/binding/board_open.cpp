// ZVBoardOpen and ZVBoardClose: the boards of the session's source, or the
// software source's module, and the scheduler module after them.

#include <cstring>

#include "acb_binding.h"
#include "board_open.h"
#include "command_blocks.h"
#include "session/session.h"
#include "session/session_modules.h"
#include "session/session_roads.h"
#include "session/session_table.h"
#include "services/statuses.h"
#include "zcl/exception.h"
#include "zrq/board.h"
#include "zrq/helpers.h"
#include "zrq/session_settings.h"

namespace zrq::boards {
namespace {

// Opens and closes the boards, or the software module, that serve one session, and keeps the
// session's flags in step so that a half-done open can be undone. ZVBoardOpen resolves the token,
// lets open_source take the hardware or the software path, then creates the scheduler. On the
// hardware path the master opens first, then the optional slave, which is checked against it, and
// last the format and versions are filled in. A failure in these steps returns to open, which
// destroys the scheduler and runs close.
constexpr DWORD kClosed = 0xFFFFFFFFu;
constexpr DWORD kReplyQueueObject = 13;
constexpr ZERR kTypeMismatch = -204;
constexpr ZERR kMemoryMismatch = -205;
constexpr DWORD kHardwareFormat = 8;        // G4
constexpr DWORD kHardwareFormatCap = 0x35F;
constexpr WORD kQueryCodes[] = {202, 182, 462, 542, 332, 252};
static_assert(std::size(kQueryCodes) == 6);

ZERR xlate(AcbStatus status) { return ZRQStatusXlate(status, 0); }

// Also drops the binding reference that opening the board took, so it must run once for each board
// opened; the kClosed mark lets close_boards skip the board afterwards.
void close_board(ZVBoard& board) {
  acb::AcbPcbClose(board.hdl);
  board.hdl = kClosed;
}

// Opens the board, then its reply queue, then reads the swap word. A failure after the first step
// closes the board again, so on an error hdl is always kClosed.
ZERR open_board(ZVBoard& board) {
  board.hdl = kClosed;
  board.hReplyQueue = kClosed;
  board.bFontLoaded = FALSE;
  board.bSwap = 0;
  DWORD handle = kClosed;
  const AcbStatus opened = acb::AcbPcbOpen(&handle, board.szName);
  if (ZERR status = xlate(opened)) {
    // The open's bind keeps its reference even when the board does not
    // open; a board that never opened holds nothing.
    if ((opened >> 16) != 0xBABA && acb::use_count() > 0) acb::AcbDynUnbind();
    return status;
  }
  board.hdl = handle;
  DWORD queue = 0;
  if (ZERR status = xlate(acb::AcbPcbTaskOpen(board.hdl, &queue, kReplyQueueObject))) {
    close_board(board);
    return status;
  }
  board.hReplyQueue = queue;
  BYTE record[16] = {};
  if (ZERR status = xlate(acb::AcbDynBitByte(board.hdl, record))) {
    close_board(board);
    return status;
  }
  std::memcpy(&board.bSwap, record + 10, 2);
  return ZERR_OK;
}

// Takes the model from the word at byte 0 and the memory size as the sum of the two DWORDs at
// bytes 8 and 16.
ZERR read_information(ZVBoard& board) {
  BYTE info[36] = {};
  if (ZERR status = xlate(acb::AcbPcbBoardInfo(board.hdl, info))) return status;
  WORD model = 0;
  DWORD low = 0, high = 0;
  std::memcpy(&model, info, 2);
  std::memcpy(&low, info + 8, 4);
  std::memcpy(&high, info + 16, 4);
  board.modelCode = model;
  board.dwMemorySize = low + high;
  return ZERR_OK;
}

// The versions are read without looking at the statuses: a failed query
// reads as version 0.
void read_versions(ZVSession& session) {
  BYTE answer[16] = {};
  acb::AcbPcbCmd142(session.board[0].hdl, answer);
  DWORD value = 0;
  std::memcpy(&value, answer, 4);
  session.uACBScannerVersion = value & 0xFFFF;
  // In the order of kQueryCodes: 202 fills the imaging version, 182 the compression one, and so on
  // to 252 for skew. A code and its pointer must move together.
  DWORD* versions[] = {&session.uACBImagingVersion, &session.uACBCompVersion, &session.uACBBarcodeVersion,
                       &session.uACBPatchVersion, &session.uACBAnnotateVersion, &session.uACBSkewVersion};
  for (size_t i = 0; i < std::size(kQueryCodes); ++i) {
    acb::AcbPcbQueryCode(session.board[0].hdl, kQueryCodes[i], answer);
    std::memcpy(&value, answer, 4);
    *versions[i] = value & 0xFFFF;
  }
}

ZERR open_slave(ZVSession& session) {
  ZVBoard& master = session.board[0];
  ZVBoard& slave = session.board[1];
  // A slave that does not open is no error: the session goes on with the master alone.
  if (open_board(slave) != ZERR_OK) {
    session.bSlaveOpen = FALSE;
    return ZERR_OK;
  }
  // Set before the checks below, so that close_boards still reaches the slave when one of them
  // fails.
  session.bSlaveOpen = TRUE;
  if (ZERR status = read_information(slave)) return status;
  // The slave must be of the master's class or higher, with at least as much memory. A master of
  // model 6 (class 3) with a slave of model 3 (class 2) is refused; the other way round passes.
  if (model_class(master.modelCode) > model_class(slave.modelCode)) return kTypeMismatch;
  if (slave.dwMemorySize < master.dwMemorySize) return kMemoryMismatch;
  return ZERR_OK;
}

ZERR open_hardware(ZVSession& session) {
  if (ZERR status = open_board(session.board[0])) return status;
  // Set as soon as the master is open: if a later step fails, close would otherwise answer
  // kZrqSequencing and leave the board open.
  session.bBoardOpen = TRUE;
  if (ZERR status = read_information(session.board[0])) return status;
  if (session.board[1].szName[0] != '\0') {
    if (ZERR status = open_slave(session)) return status;
  }
  session.dwFormat = kHardwareFormat;
  if (ZERR status = session::table_set(session, ZVS_dwFormat, ZCLSET_IDX_CAP, 4, kHardwareFormatCap)) return status;
  read_versions(session);
  return ZERR_OK;
}

ZERR open_source(ZVSession& session) {
  session.bHardware = session.bActiveSourceIsZPM ? FALSE : TRUE;
  const char* engine = session.bHardware ? session.board[0].szName : session.szActiveSourceZPMName;
  if (engine[0] == '\0') return kZrqBadEngine;
  // Both handles are marked closed before any open, so that a cleanup after an early failure skips
  // boards that were never opened.
  session.board[0].hdl = session.board[1].hdl = kClosed;
  session.wTimeout = 30;
  session.wScanTimeout = 15;
  session.board[0].modelCode = session.board[1].modelCode = 0;
  session.bBoardOpen = FALSE;
  if (session.bHardware) return open_hardware(session);
  if (ZERR status = modules::create_source(session)) return status;
  // Set on this path too, since it is what makes a second open answer kZrqAlreadyOpen.
  session.bBoardOpen = TRUE;
  return ZERR_OK;
}

ZERR open(HANDLE token) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->bBoardOpen) return kZrqAlreadyOpen;
  ZERR status = open_source(*session);
  if (status == ZERR_OK) status = modules::create_scheduler(*session);
  if (status == ZERR_OK) return ZERR_OK;
  modules::destroy_scheduler(*session);
  // The result of the close is dropped, so the caller sees the status of the step that failed. If
  // the master never opened, close stops at its own sequencing test.
  close(token);
  return status;
}

}  // namespace

// The classes are ordered, as open_slave compares them with >. A model not listed is class 0, so
// as a master it accepts a slave of any class, and as a slave it suits only a master of class 0.
int model_class(DWORD model) {
  switch (model) {
    case 1: case 4: case 7: case 8: case 9: return 1;
    case 3: case 5: return 2;
    case 6: return 3;
    case 11: return 4;
    case 12: return 5;
    default: return 0;
  }
}

// The boards of the hardware path, each step's status translated and
// otherwise ignored.
void close_boards(ZVSession& session) {
  for (int n = 0; n < 2; ++n) {
    ZVBoard& board = session.board[n];
    if (n == 1 && !session.bSlaveOpen) break;
    // Makes a repeated call harmless: a board already closed is passed over.
    if (board.hdl == kClosed) continue;
    // The queue goes before the board, because the task command needs an open board and a binding,
    // and close_board may drop the last reference. Both kClosed and 0 mean no queue;
    // AcbPcbTaskClose leaves 0.
    if (board.hReplyQueue != kClosed && board.hReplyQueue != 0) {
      acb::AcbPcbTaskClose(board.hdl, &board.hReplyQueue, kReplyQueueObject);
    }
    close_board(board);
  }
}

ZERR close(HANDLE token) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  // The two paths are told apart here: a hardware session counts as open by bBoardOpen, a software
  // one by a nonzero hSweng.
  if (session->bHardware && !session->bBoardOpen) return kZrqSequencing;
  if (!session->bHardware && session->hSweng == 0) return ZERR_BAD_HANDLE;
  return roads::board_close(*session);
}

}  // namespace zrq::boards

ZRQAPI ZERR WINAPI ZVBoardOpen(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::boards::open(session); });
}

ZRQAPI ZERR WINAPI ZVBoardClose(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::boards::close(session); });
}
