// Command 1: the page step that runs a job on the board and takes each
// page from the image store, with the pages it drops, the image it is
// given to push, the requests it keeps ahead of the delivered page and the
// enhancement hardware's rescans.

#include <cstring>

#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "filterhub.h"
#include "pages/image_store.h"
#include "pages/page_step.h"
#include "pipeline/pipeline.h"
#include "win/time.h"

namespace trn {
namespace {

constexpr ZERR kNoMessage = -115;
constexpr ZERR kUserStop = -610;
constexpr ZERR kCancelled = -52;
constexpr LONG kLeastLookAhead = 6;
constexpr DWORD kThrottle = 5;  // milliseconds between polls

bool bitonal(const TrnInstance& self) { return self.dwScanSampPerPixel == 1 && self.dwScanBitsPerSamp == 1; }
bool duplex(const TrnInstance& self) { return self.capDuplex != 0 && self.bDuplex; }

// What a page step takes at its entry.
struct StepState {
  bool rescan;
  bool stop;
  bool batch;
  LONG lookAhead;
};

StepState entry_state(const TrnInstance& self) {
  StepState e{};
  e.rescan = self.bWrenRescan || self.bWrenRescanFirstPageOnly;
  e.stop = self.bStopRequested;
  e.batch = self.bScanBatch && !self.bWrenRescan;
  e.lookAhead = static_cast<LONG>(self.uPreScan);
  if (std::strncmp(self.szModelToken, "4099D_CVN", 9) == 0 || std::strncmp(self.szModelToken, "4097D_CVN", 9) == 0) {
    e.lookAhead = std::max(e.lookAhead, kLeastLookAhead);
  }
  if (!bitonal(self)) e.lookAhead = 0;
  return e;
}

ZERR request_page(TrnInstance& self) {
  const EndorserRecord endorser{};
  const ImprinterRecord imprinter{};
  return scan_request(self, &endorser, &imprinter);
}

LONG request_count(const TrnInstance& self, const StepState& e) {
  if (e.rescan) return 1;
  const bool two = duplex(self);
  if (!e.batch || self.bStopRequested || self.bStopAfterPage) return two ? 2 : 1;
  return two ? e.lookAhead * 2 + 2 : e.lookAhead + 1;
}

// Sends the modes and reads the paper size back (boards 11 and 12).
ZERR read_paper(TrnInstance& self) {
  if (!self.bScannerOpen || (self.wBoardType != 11 && self.wBoardType != 12)) return ZERR_OK;
  ScannerCalls master(self, self.hScanner);
  const ScannerBlock& b = self.srGet;
  for (const auto& [item, value] : {std::pair<WORD, DWORD>{1, b.dpi}, {2, b.size}, {7, b.direction}}) {
    if (ZERR status = master.set(item, value)) return status;
  }
  DWORD width = 0, height = 0;
  if (ZERR status = master.read(kAttrValue, 3, &width)) return status;
  if (ZERR status = master.read(kAttrValue, 4, &height)) return status;
  self.srGet.paperWidth = static_cast<WORD>(width);
  self.srGet.paperHeight = static_cast<WORD>(height);
  self.dwScanPaperWidth = width & 0xFFFF;
  self.dwScanPaperHeight = height & 0xFFFF;
  return ZERR_OK;
}

ZERR start_job(TrnInstance& self, const StepState& e) {
  if (!e.rescan) {
    if (ZERR status = read_paper(self)) return status;
  }
  if (ZERR status = route_page(self)) return status;
  if ((!self.bWrenRescan && !self.bWrenRescanFirstPageOnly) || self.bRotationChanged) {
    if (self.bScanFrontSide && !self.bRotationChanged) self.bWrenFlushBack = TRUE;
    ZERR paper = 0;
    if (ZERR status = apply(self, &paper)) return status;
  }
  if (ZERR status = ScannerCalls(self, self.hScanner).commit()) return status;
  if (self.bDuplex && (self.bfScanners & 0x1) != 0) {
    if (ZERR status = ScannerCalls(self, self.hScannerSlave).commit()) return status;
  }
  const LONG count = request_count(self, e);
  if (ZERR status = scan_start(self, e.batch ? -1 : count)) return status;
  for (LONG i = 0; i < count; ++i) {
    if (ZERR status = request_page(self)) return status;
  }
  self.nPagesPending = count;
  return ZERR_OK;
}

// The image store stepped until the page is complete or a step fails;
// -115 waits the throttle out and polls again only while rescanning.
ZERR poll_store(TrnInstance& self, bool rescan) {
  for (;;) {
    BOOL complete = FALSE;
    const ZERR status = image_store_step(self, &complete);
    if (complete) return ZERR_OK;
    if (status == kNoMessage && rescan) {
      Sleep(kThrottle);
      continue;
    }
    if (status != ZERR_OK) return status;
  }
}

// A rescan ends its job with the page, so it asks for no page ahead: the
// next job's start would drain that sheet, scanned, and lose it.
void delivered(TrnInstance& self, const StepState& e) {
  self.bWrenRescanFirstPageOnly = FALSE;
  if (self.nPagesPending > 0) --self.nPagesPending;
  if (e.batch && !e.stop && !e.rescan) {
    if (e.lookAhead != 0) {
      if (request_page(self) == ZERR_OK) ++self.nPagesPending;
    } else {
      self.bPageHeld = TRUE;
    }
  }
  if (e.rescan) self.bScanJobStarted = FALSE;
}

ZERR process_page(TrnInstance& self) {
  const StepState e = entry_state(self);
  if (self.bPageHeld && !e.rescan) {
    self.bPageHeld = FALSE;
    ++self.nPagesPending;
    if (ZERR status = request_page(self)) return status;
  }
  ZERR status = ZERR_OK;
  if (!self.bScanJobStarted || self.bWrenRescan) status = start_job(self, e);
  if (status == ZERR_OK) status = poll_store(self, e.rescan);
  if (status == kNoMessage) return kNoMessage;
  if (e.stop && (status == -254 || status == -53 || status == -51)) status = kCancelled;
  if (status != ZERR_OK) {
    if (status != kCancelled) abort_scan(self);
    self.bScanJobStarted = FALSE;
  } else {
    delivered(self, e);
  }
  if (self.bWrenRescan) self.nPagesPending = 0;
  return status;
}

// One page step, repeated while the page has not come; a poll waits the
// throttle out rather than spin.
ZERR page_until_delivered(TrnInstance& self) {
  for (;;) {
    const ZERR status = process_page(self);
    if (status != kNoMessage) return status == kUserStop ? ZERR_OK : status;
    Sleep(kThrottle);
  }
}

}  // namespace

ZERR process_command(TrnInstance& self) {
  const LONG drop = self.nImageDropCount;
  if (drop > 0) {
    self.nImageDropCount = 0;
    for (LONG step = 0; step <= drop; ++step) {
      if (step > 0 && self.hID != 0) {
        DeleteImageDesc(self.hID);
        self.hID = 0;
      }
      if (ZERR status = page_until_delivered(self)) return status;
    }
  } else {
    if (ZERR status = process_page(self)) return status;
  }
  if (self.hIDImagePush != 0) {
    if (self.hID != 0) DeleteImageDesc(self.hID);
    self.hID = self.hIDImagePush;
    self.hIDImagePush = 0;
  }
  return self.bWrenRescan ? wren_read_detected(self) : ZERR_OK;
}

ZERR stop_command(TrnInstance& self) {
  self.bStopAfterPage = TRUE;
  return self.bScanJobStarted ? request_stop(self) : ZERR_OK;
}

ZERR abort_command(TrnInstance& self) {
  const ZERR status = abort_scan(self);
  self.bScanJobStarted = FALSE;
  return status;
}

}  // namespace trn
