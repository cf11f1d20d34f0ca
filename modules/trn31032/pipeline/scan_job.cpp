// A scan job on the board: its start with the font and the task blocks,
// the request for each page with its endorser and imprinter records, the
// stop the scanner is asked for, and the halt.

#include <cstring>
#include <iterator>
#include <strings.h>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "board_scanner/scanner_attr.h"
#include "pipeline/connection.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"

namespace trn {
namespace {

namespace acb = zrq::acb;

// Runs a scan job by messages to the board's scan and control tasks. scan_start prepares the font,
// the side state and the task blocks before it sends the start message; scan_request then asks the
// control task for one page at a time, with its records already in board memory. request_stop and
// scan_halt share the instance's stop block and flag, and neither goes ahead while an earlier stop
// is unfinished. bFrontNext carries the expected side from one request to the next.
constexpr char kEndorserFormat[] = "2wdw2b80b";
constexpr char kImprinterFormat[] = "2wd80b";
constexpr DWORD kImprinterKind = 3;
constexpr WORD kEndJobCode = 473;
constexpr DWORD kQueueRelease = 2;
constexpr WORD kStopItem = 100;
constexpr DWORD kStopValue = 4;
constexpr size_t kDoneWord = 36;
constexpr ZERR kStopPending = -254;
constexpr DWORD kEndorserOffset = 75;
constexpr DWORD kOffsetPosition = 32;

DWORD board_of(const TrnInstance& self) { return static_cast<DWORD>(self.board.number); }
ZERR xlate(AcbStatus status) { return status_xlate(status, 0); }

// The scanner's imprinter and endorser values by item.
DWORD scanner_value(const TrnInstance& self, WORD item) {
  // The position in this list is the index into endorser.values, so the order must match that
  // array; item 212 is values[1], which the scan block also reads. An unknown item reads as 0, the
  // same as switched off.
  constexpr WORD kItems[] = {60, 212, 65, 64, 62, 63};
  for (size_t i = 0; i < std::size(kItems); ++i) {
    if (kItems[i] == item) return self.endorser.values[i];
  }
  return 0;
}

bool stop_done(const TrnInstance& self) {
  DWORD done = 0;
  std::memcpy(&done, self.stopBlock + kDoneWord, 4);
  return done != 0;
}

// A record into a new block of board memory, in board order.
template <typename Record>
ZERR put_record(TrnInstance& self, Record record, const char* format, DWORD* address) {
  // The record is passed by value because the swap works in place, and the caller's copy has to
  // stay in host order. Swapping before the allocation means a failed conversion takes no board
  // memory.
  auto* bytes = reinterpret_cast<BYTE*>(&record);
  if (ZERR status = check_board_status(bytes, format)) return status;
  if (ZERR status = xlate(acb::AcbPcbAllocMem(board_of(self), address, sizeof record))) return status;
  return xlate(acb::AcbDynWriteNByte(board_of(self), bytes, *address, sizeof record));
}

ZERR send_page_request(TrnInstance& self, const EndorserRecord* endorser, const ImprinterRecord* imprinter) {
  DWORD endorserAt = 0, imprinterAt = 0;
  // Without a loaded font the endorser record is left out, and address 0 in the message stands for
  // no record. The caller's fontId is always replaced by the loaded font's.
  if (endorser != nullptr && self.board.bFontLoaded) {
    EndorserRecord record = *endorser;
    record.fontId = self.board.fontId;
    if (ZERR status = put_record(self, record, kEndorserFormat, &endorserAt)) return status;
  }
  if (imprinter != nullptr) {
    if (ZERR status = put_record(self, *imprinter, kImprinterFormat, &imprinterAt)) return status;
  }
  const DWORD control = self.board.slots[kTypeControl].handle;
  return send_message(self, control, {kMsgStart, 0, endorserAt, imprinterAt, 0});
}

ZERR font_for_job(TrnInstance& self) {
  if (self.board.bFontLoaded && strcasecmp(self.szLoadedFont, self.szDefaultFont) != 0) {
    if (ZERR status = unload_font(self)) return status;
  }
  // The flag is read again here, so a font unloaded just above is replaced in the same call.
  if (!self.board.bFontLoaded) return load_font(self);
  return ZERR_OK;
}

}  // namespace

ZERR scan_start(TrnInstance& self, LONG pages) {
  if (ZERR status = scanner_ready(self, true)) return status;
  if (ZERR status = font_for_job(self)) return status;
  self.bFrontNext = TRUE;
  for (TrnPageReader& reader : self.readers) reader.side = FALSE;
  if (ZERR status = send_task_blocks(self, pages)) return status;
  // Emptied before the start message, so that leftovers of an earlier job are not taken for
  // answers to this one. A failure here does not hold up the start.
  drain_messages(self);
  const TrnTaskSlot& scan = self.board.slots[kTypeScan];
  if (ZERR status = send_message(self, scan.handle, {kMsgStart, 0, scan.address, 0, 0})) return status;
  self.bScanJobStarted = TRUE;
  return ZERR_OK;
}

ZERR scan_request(TrnInstance& self, const EndorserRecord* endorser, const ImprinterRecord* imprinter) {
  if (ZERR status = scanner_ready(self, true)) return status;
  EndorserRecord ownEndorser{};
  ImprinterRecord ownImprinter{};
  const bool endorserOn = scanner_value(self, 212) != 0;
  // The scanner's own settings override the caller's records, but only for a front side. With item
  // 60 alone, just the imprinter record is replaced and the caller's endorser still goes out.
  if ((scanner_value(self, 60) != 0 || endorserOn) && self.bFrontNext) {
    const DWORD first = scanner_value(self, 64), second = scanner_value(self, 65);
    ownImprinter.kind = kImprinterKind;
    ownImprinter.first = static_cast<WORD>(first);
    ownImprinter.second = static_cast<WORD>(second);
    imprinter = &ownImprinter;
    if (endorserOn) {
      // Item 63 at 32 moves the endorser's first value by 75, so 100 becomes 175; the imprinter
      // keeps 100.
      const DWORD offset = scanner_value(self, 63) == kOffsetPosition ? kEndorserOffset : 0;
      ownEndorser.first = static_cast<WORD>(first + offset);
      ownEndorser.second = static_cast<WORD>(second);
      endorser = &ownEndorser;
    }
  }
  // Flipped only after the test above has used it. In simplex it stays TRUE, so every page counts
  // as a front.
  if (self.capDuplex != 0 && self.bDuplex && !self.bWrenRescan) self.bFrontNext = !self.bFrontNext;
  return send_page_request(self, endorser, imprinter);
}

ZERR check_stop_pending(TrnInstance& self) {
  if (!self.bStopRequested || stop_done(self)) return ZERR_OK;
  const AcbStatus status = acb::AcbDynUpdatePCB(board_of(self), self.stopBlock);
  // The refreshed block decides before the update's own status does: an unfinished stop gives -254
  // even when the update failed.
  if (!stop_done(self)) return kStopPending;
  return xlate(status);
}

ZERR request_stop(TrnInstance& self) {
  if (ZERR status = scanner_ready(self, false)) return status;
  // There is one stop block for all requests, so a new one must wait until the last has finished
  // with it.
  if (ZERR status = check_stop_pending(self)) return status;
  self.bStopRequested = TRUE;
  return xlate(acb::AcbPcbScnAttrAsync(board_of(self), self.hScanner, kAttrSet, kStopItem, kStopValue,
                                      self.stopBlock));
}

void scan_halt(TrnInstance& self) {
  if (scanner_ready(self, false) != ZERR_OK || check_stop_pending(self) != ZERR_OK) return;
  const DWORD board = board_of(self);
  const DWORD control = self.board.slots[kTypeControl].handle;
  BYTE probe[16] = {};
  // A trial swap with the message layout; if the conversion fails, nothing is sent and the job
  // stays marked as started.
  if (check_board_status(probe, "2w3d") != ZERR_OK) return;
  send_message(self, control, {kMsgEnd, 0, 0, 0, 0});
  xlate(acb::AcbPcbCmd150(board));
  xlate(acb::AcbPcbSendCode(board, kEndJobCode));
  DWORD queued = 0;
  // Only the low word of the answer is the count tested; the release is skipped when it is 0 or
  // the query fails. None of these statuses keeps the job from being marked as ended.
  if (xlate(acb::AcbPcbCmd31(board, &queued, control)) == ZERR_OK && (queued & 0xFFFF) != 0) {
    xlate(acb::AcbPcbCmd103(board, kQueueRelease));
  }
  self.bScanJobStarted = FALSE;
}

ZERR abort_scan(TrnInstance& self) {
  // The halt may return early without a word, yet the mailboxes are drained all the same, and only
  // the drain's status is reported.
  scan_halt(self);
  return drain_messages(self);
}

}  // namespace trn
