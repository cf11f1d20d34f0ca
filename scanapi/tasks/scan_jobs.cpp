// Scan jobs: preparing a job, starting each page with its annotation and
// endorser records, aborting, stopping and resetting the scanner.

#include <algorithm>

#include "binding/acb_binding.h"
#include "board_tasks.h"
#include "binding/command_blocks.h"
#include "scan_jobs_internal.h"
#include "scanner/scanner_open.h"
#include "session/session_roads.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/scan_jobs.h"
#include "zrq/tasks.h"
#include "zrq/scanner.h"

namespace zrq::jobs {
namespace {

using tasks::xlate;

// Runs scan jobs either through the software engine or, with bHardware, through messages to the
// boards' scan task and page queue. A hardware job resets the page flags, brings font and
// parameter blocks up to date and starts the boards; each page start then hands the queue the
// addresses of its annotation and endorser records. Stop and abort share bStopRequested and the
// stop block, and an unanswered stop holds back both. The exported calls resolve the session and
// run these steps under the exception guard.
constexpr DWORD kSourcePagesSetting = 12;


constexpr DWORD kStopAnswer = 12;
constexpr WORD kEndJobCode = 473;
constexpr char kAnnotationFormat[] = "2wdw2b80b";
constexpr char kEndorserFormat[] = "2wd80b";
constexpr DWORD kAutoKind = 3;
constexpr DWORD kOrientRotated = 32;
constexpr DWORD kRotatedShift = 75;
constexpr DWORD kStopAttribute = 100;
constexpr DWORD kStopValue = 4;
constexpr WORD kStopSynchronous = 0x4;

DWORD duplex_capability(ZVSession& s) { return tasks::capability(s, ZVS_bDuplex); }

// ---- ZVScanJob ----

ZERR start_board_job(ZVSession& s, int n) {
  const ZVBoard& board = s.board[n];
  const tasks::Message start{tasks::kStart, 0, board.task[tasks::kScan].blockAddress, 0, 0};
  return tasks::send_message(board, board.task[tasks::kScan].handle, start);
}

ZERR job(ZVSession& s, LONG pages) {
  if (ZERR status = roads::scanner_open_check(s)) return status;
  s.bStopRequested = FALSE;
  s.bFirstPage = TRUE;
  if (!s.bHardware) {
    // Only 1 counts as a single page: a count of 5, 0 or -1 gives 1, and the number itself is not
    // passed to the engine here.
    const DWORD continuous = pages != 1 ? 1 : 0;
    if (ZERR status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_SET, kSourcePagesSetting, 0, continuous, 4)) return status;
  } else {
    if (ZERR status = font_for_job(s)) return status;
    // When the scanner turns the page itself the count is in sides, so 10 sheets become 20. Zero
    // and negative counts pass unchanged.
    if (duplex_capability(s) == 2 && s.bDuplex && pages > 0) pages *= 2;
    for (ZVPageSlot& slot : s.pages) slot.board = 0;
    s.bPairPending = FALSE;
    s.bFrontNext = TRUE;
    // The blocks must be on the boards before the start message, which hands the scan task its
    // block's address.
    if (ZERR status = tasks::update(s, pages)) return status;
    s.bDualBoardJob = duplex_capability(s) == 1 && s.bDuplex && s.bSlaveOpen && s.board[1].bScanResv;
    tasks::flush(s);
    // The slave goes ahead of the master, as it does for page starts and abort; only the master's
    // status can fail the job here.
    if (s.bDualBoardJob) start_board_job(s, 1);
    if (ZERR status = start_board_job(s, 0)) return status;
  }
  // Set last, so a failure above leaves it as it was. pending_stop checks for an answer only while
  // this flag is on.
  s.bScanJobActive = TRUE;
  s.bDiskJobActive = FALSE;
  return ZERR_OK;
}

// ---- ZVScanStart ----

template <typename Record>
void put_text(Record& record, const char* text) {
  // One byte stays free for the terminator: a longer text is cut, and the clearing leaves zeros
  // behind a shorter one.
  const size_t length = std::min(std::strlen(text), sizeof record.text - 1);
  std::memset(record.text, 0, sizeof record.text);
  std::memcpy(record.text, text, length);
}

// A record written to board memory in the board's order; the address the
// board gave, which the board frees once the page is done.
template <typename Record>
ZERR put_record(const ZVBoard& board, const Record& record, const char* format, DWORD* address) {
  *address = 0;
  // The address is zeroed beforehand, so an allocation that reports success without giving an
  // address is still seen and answered as lack of memory.
  if (ZERR status = xlate(acb::AcbPcbAllocMem(board.hdl, address, sizeof record))) return status;
  if (*address == 0) return ZRQ_NO_ADAPTOR_MEMORY;
  return tasks::write_block(board, *address, reinterpret_cast<const BYTE*>(&record), sizeof record, format);
}

// Sends the page queue the addresses of the two records. Address 0 stands for no record, which is
// also what an annotation becomes on a board without a loaded font.
ZERR start_page(ZVSession& s, ZVBoard& board, const ZVAnnotationRecord* annotation,
                const ZVEndorserRecord* endorser) {
  DWORD annotationBlock = 0, endorserBlock = 0;
  if (annotation != nullptr && board.bFontLoaded) {
    // A copy is filled because the font id belongs to this one board and the caller's record must
    // stay as it is.
    ZVAnnotationRecord filled = *annotation;
    filled.fontRegistration = board.fontRegistration;
    filled.direction = static_cast<WORD>(s.uAnnotDirection);
    filled.rasterOp = static_cast<BYTE>(s.uAnnotROP);
    if (ZERR status = put_record(board, filled, kAnnotationFormat, &annotationBlock)) return status;
  }
  if (endorser != nullptr) {
    if (ZERR status = put_record(board, *endorser, kEndorserFormat, &endorserBlock)) return status;
  }
  const tasks::Message request{tasks::kStart, 0, annotationBlock, endorserBlock, 0};
  return tasks::send_message(board, board.hPageQueue, request);
}

ZERR start(ZVSession& s, ZVAnnotationRecord* annotation, ZVEndorserRecord* endorser) {
  if (ZERR status = roads::scanner_open_check(s)) return status;
  const bool automatic = s.bAutoEAEndorse || s.bAutoEAAnnotate;
  ZVAnnotationRecord ownAnnotation{};
  ZVEndorserRecord ownEndorser{};
  // Automatic text belongs to front sides. There the caller's endorser is dropped, and its
  // annotation is replaced when automatic annotation is on; a back side keeps the records passed
  // in.
  if (automatic && s.bFrontNext) {
    endorser = nullptr;
    // With an increment mode other than 1, only the first page of a job gets the automatic
    // endorser record.
    if (s.bFirstPage || s.dwfCounterIncMode == 1) {
      ownEndorser.x = static_cast<WORD>(s.dwAutoEATextOffsetLeft);
      ownEndorser.y = static_cast<WORD>(s.dwAutoEATextOffsetTop);
      ownEndorser.kind = kAutoKind;
      put_text(ownEndorser, s.szAutoEATextPrefix);
      endorser = &ownEndorser;
    }
    if (s.bAutoEAAnnotate) {
      // Orientation 32 adds 75 to x: a left offset of 100 goes out as 175, with other orientations
      // as 100.
      const DWORD shift = s.dwfAutoEAFontOrient == kOrientRotated ? kRotatedShift : 0;
      ownAnnotation.x = static_cast<WORD>(s.dwAutoEATextOffsetLeft + shift);
      ownAnnotation.y = static_cast<WORD>(s.dwAutoEATextOffsetTop);
      put_text(ownAnnotation, s.szAutoEATextPrefix);
      annotation = &ownAnnotation;
    }
  }
  // Flipped only after the records are chosen, since that choice asks about the side now being
  // started. Without duplex the flag is left alone, so each page stays a front.
  if (duplex_capability(s) != 0 && s.bDuplex) s.bFrontNext = !s.bFrontNext;
  ZERR status = ZERR_OK;
  if (s.bHardware) {
    if (!s.bDualBoardJob) {
      status = start_page(s, s.board[0], annotation, endorser);
    } else if (!s.bPairPending) {
      // Two page starts make one start on each board. The first is only remembered; the second
      // starts the slave and, if that succeeds, the master.
      s.bPairPending = TRUE;
    } else {
      const ZVEndorserRecord blank{};
      status = start_page(s, s.board[1], annotation, endorser);
      if (status == ZERR_OK) status = start_page(s, s.board[0], nullptr, automatic ? &blank : nullptr);
      // Cleared after a failure too, so the next page start opens a new pair.
      s.bPairPending = FALSE;
    }
  }
  s.bFirstPage = FALSE;
  return status;
}

// ---- Stop and abort ----

bool stop_answered(const ZVSession& s) { return tasks::get16(s.stopBlock, 36) != 0; }

ZERR stop(ZVSession& s, DWORD* value) {
  if (ZERR status = roads::scanner_open_check(s)) return status;
  // Refuses a new stop while an earlier one is unanswered, so stopBlock is not handed out twice at
  // once.
  if (ZERR status = pending_stop(s)) return status;
  s.bStopRequested = TRUE;
  if (s.bHardware) {
    // A scanner without a synchronous stop only has the request recorded:
    // the board has no stop command for it.
    if ((s.wfScanStop & kStopSynchronous) == 0) return ZERR_OK;
    // The request is asynchronous and its answer is looked for in stopBlock, so the block lives in
    // the session and not on this call's stack.
    return xlate(acb::AcbPcbScnAttrAsync(s.board[0].hdl, s.board[0].hScan[0], 5, kStopAttribute, kStopValue,
                                         s.stopBlock));
  }
  ZERR status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_STOP, 0, 0, 0);
  if (status == ZERR_OK && value != nullptr) *value = kStopAnswer;
  return status;
}

// Tells one board that the job ends: the page queue's end message, then
// the scanner's stop and the board's end-of-job code (both ignored).
ZERR end_on(const ZVBoard& board, bool failureCounts) {
  // With failureCounts off, the stop and the end-of-job code go out even after a failed message;
  // abort uses that for the master.
  ZERR status = tasks::send_message(board, board.hPageQueue, {tasks::kAbort, 0, 0, 0, 0});
  if (status != ZERR_OK && failureCounts) return status;
  acb::AcbPcbCmd150(board.hdl);
  acb::AcbPcbSendCode(board.hdl, kEndJobCode);
  return ZERR_OK;
}

// Sends command 103 only when the queue's count can be read and is not zero; a failed query is
// passed over.
void drain_pages(const ZVSession& s, const ZVBoard& board) {
  DWORD waiting = 0;
  if (acb::AcbPcbCmd31(board.hdl, &waiting, board.hPageQueue) == 0 && waiting != 0) {
    acb::AcbPcbCmd103(s.board[0].hdl, 2);
  }
}

// The order matters: the scanner is reserved first, and when the session has no valid settings a
// read must succeed before they are set.
ZERR reset(ZVSession& s) {
  if (ZERR status = roads::scanner_open_check(s)) return status;
  if (ZERR status = scanner::reserve_again(s)) return status;
  if (!s.bScanValid) {
    if (ZERR status = ZVScannerGetSettings(s.self, nullptr)) return status;
  }
  ZVScannerSetSettings(s.self, nullptr);
  return ZERR_OK;
}


}  // namespace

ZERR pending_stop(ZVSession& s) {
  if (!s.bHardware || !s.bScanJobActive || !s.bStopRequested || (s.wfScanStop & kStopSynchronous) == 0) {
    return ZERR_OK;
  }
  // An answer already in the block needs no board call. Otherwise the block is refreshed once,
  // without waiting, and an answer word still at 0 gives ZRQ_STOP_PENDING whatever the refresh
  // returned.
  if (stop_answered(s)) return ZERR_OK;
  const ZERR status = xlate(acb::AcbDynUpdatePCB(s.board[0].hdl, s.stopBlock));
  if (!stop_answered(s)) return ZRQ_STOP_PENDING;
  return status;
}

ZERR abort(ZVSession& s) {
  if (ZERR status = roads::scanner_open_check(s)) return status;
  if (!s.bHardware) {
    if (ZERR status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_ABORT, 0, 0, 0)) return status;
  } else {
    // Returns before anything is changed while a stop is unanswered: the job stays active and
    // abort can be called again.
    if (ZERR status = pending_stop(s)) return status;
    const bool slave = s.bSlaveOpen && s.board[1].bScanResv && s.bDuplex;
    if (slave) {
      // A slave that does not take the end message keeps the job active, while a failure on the
      // master is ignored. Both boards are told to end before either queue is drained.
      if (ZERR status = end_on(s.board[1], true)) return status;
    }
    end_on(s.board[0], false);
    if (slave) drain_pages(s, s.board[1]);
    drain_pages(s, s.board[0]);
  }
  s.bStopRequested = FALSE;
  s.bScanJobActive = FALSE;
  return ZERR_OK;
}

}  // namespace zrq::jobs

ZRQAPI ZERR WINAPI ZVScanJob(HANDLE session, LONG pages) {
  return zrq::tasks::with_session(session, [&](ZVSession& s) { return zrq::jobs::job(s, pages); });
}
ZRQAPI ZERR WINAPI ZVScanStart(HANDLE session, ZVAnnotationRecord* annotation, ZVEndorserRecord* endorser) {
  return zrq::tasks::with_session(session, [&](ZVSession& s) { return zrq::jobs::start(s, annotation, endorser); });
}
ZRQAPI ZERR WINAPI ZVScanAbort(HANDLE session) { return zrq::tasks::with_session(session, zrq::jobs::abort); }
ZRQAPI ZERR WINAPI ZVScannerStop(HANDLE session, DWORD* value) {
  return zrq::tasks::with_session(session, [&](ZVSession& s) { return zrq::jobs::stop(s, value); });
}
ZRQAPI ZERR WINAPI ZVScannerReset(HANDLE session) { return zrq::tasks::with_session(session, zrq::jobs::reset); }
