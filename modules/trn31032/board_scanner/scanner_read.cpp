// The scanner's current modes and values: read item by item on boards 11
// and 12 (from the scanner block on the others), normalised, with the
// endorser's and the enhancement hardware's values; a stale connection is
// reopened and read once more.

#include <cstddef>
#include <cstring>

#include "binding/command_blocks.h"
#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "pipeline/connection.h"
#include "pipeline/status.h"

namespace trn {
namespace {

// Fills srGet and the values derived from it with what the scanner currently holds. read_settings
// readies the scanner and hands over to read_modes, which runs read_pass once and, when that
// failed on a stale connection, a second time with bReopenNeeded set so that reopen comes first. A
// pass takes the modes by attribute calls or from one block, normalises them, then reads the
// endorser and the enhancement hardware. The outcome lands in bScannerReady, which apply tests
// before it writes.
constexpr WORD kRotationItem = 120;

// Current values of srGet by item, in the order they are read.
constexpr BlockField kModes[] = {
    {1, offsetof(ScannerBlock, dpi), 4},          {2, offsetof(ScannerBlock, size), 4},
    {5, offsetof(ScannerBlock, source), 2},       {6, offsetof(ScannerBlock, destination), 2},
    {7, offsetof(ScannerBlock, direction), 2},    {8, offsetof(ScannerBlock, density), 2},
    {9, offsetof(ScannerBlock, contrast), 2},     {10, offsetof(ScannerBlock, dataType), 2},
    {11, offsetof(ScannerBlock, feed), 4},        {12, offsetof(ScannerBlock, item12), 2},
    {13, offsetof(ScannerBlock, item13), 2},      {3, offsetof(ScannerBlock, paperWidth), 2},
    {4, offsetof(ScannerBlock, paperHeight), 2},
};

// Where the tested bit is set, the other bits of that field are dropped: a dpi of 0x300 becomes
// 0x100. direction just loses 0x4. feed keeps its flags, and dwFeedMode is derived from them.
void normalise(TrnInstance& self) {
  ScannerBlock& b = self.srGet;
  if ((b.dpi & 0x100) != 0) b.dpi = 0x100;
  if ((b.size & 0x10000) != 0) b.size = 0x10000;
  if ((b.source & 0x4) != 0) b.source = 0x4;
  b.direction &= static_cast<WORD>(~0x4);
  if ((b.density & 0x200) != 0) b.density = 0x200;
  if ((b.contrast & 0x200) != 0) b.contrast = 0x200;
  self.dwFeedMode = feed_mode_of(b.feed);
}

ZERR attribute_modes(TrnInstance& self, ScannerCalls& master) {
  if (self.capRotation != 0) {
    if (ZERR status = master.read(kAttrValue, kRotationItem, &self.rotationCodes[0])) return status;
    if ((self.bfScanners & 0x1) != 0) {
      ScannerCalls slave(self, self.hScannerSlave);
      if (ZERR status = slave.read(kAttrValue, kRotationItem, &self.rotationCodes[1])) return status;
    }
  }
  // Answers are stored as they come, so a failure part way leaves srGet with the earlier items new
  // and the later ones old.
  for (const BlockField& field : kModes) {
    DWORD answer = 0;
    if (ZERR status = master.read(kAttrValue, field.item, &answer)) return status;
    put_field(self.srGet, field, answer);
  }
  return ZERR_OK;
}

// A block scanner's modes come in its block.
ZERR block_modes(TrnInstance& self) {
  ScannerBlock block{};
  DWORD pair[2] = {0, 0};
  const AcbStatus board =
      zrq::acb::AcbPcbCmd143(static_cast<DWORD>(self.board.number), reinterpret_cast<BYTE*>(&block), pair);
  if (ZERR status = board != 0 ? status_xlate(board, 0) : status_xlate(pair[0], pair[1] & 0xFFFF)) return status;
  // Just the bytes from paperWidth up to capDpi are taken over, so what srGet holds from capDpi on
  // survives the read.
  const size_t first = offsetof(ScannerBlock, paperWidth);
  const size_t end = offsetof(ScannerBlock, capDpi);
  std::memcpy(reinterpret_cast<BYTE*>(&self.srGet) + first, reinterpret_cast<BYTE*>(&block) + first, end - first);
  return ZERR_OK;
}

// One pass; `stale` tells whether the scanner reported a stale connection.
ZERR read_pass(TrnInstance& self, ZERR* paper, bool* stale) {
  *stale = false;
  if (self.bReopenNeeded) {
    if (ZERR status = reopen(self)) return status;
  }
  ZERR status = ZERR_OK;
  if (attribute_board(self)) {
    ScannerCalls master(self, self.hScanner);
    // The status call goes first because it fills the pair that stale() tests; the flag is then
    // taken even when the pass fails, as read_modes needs it exactly then.
    status = master.status();
    if (status == ZERR_OK) status = attribute_modes(self, master);
    *stale = master.stale();
    if (master.paper() != 0) *paper = master.paper();
  } else {
    status = block_modes(self);
  }
  if (status != ZERR_OK) return status;
  normalise(self);
  if (ZERR failed = read_endorser(self)) return failed;
  return wren_read_back(self);
}

ZERR read_modes(TrnInstance& self, ZERR* paper) {
  bool stale = false;
  const ZERR status = read_pass(self, paper, &stale);
  if (status == ZERR_OK || !stale) return status;
  self.bReopenNeeded = TRUE;
  return read_pass(self, paper, &stale);
}

}  // namespace

// The first matching bit decides, so 0xC gives mode 1, not 0x8000. feed_flags_of is the inverse.
DWORD feed_mode_of(DWORD flags) {
  if ((flags & 0x4) != 0) return 1;
  if ((flags & 0x800) != 0) return 4;
  if ((flags & 0x8) != 0) return 0x8000;
  return 2;
}

ZERR read_settings(TrnInstance& self, ZERR* paper) {
  if (ZERR status = scanner_ready(self, true)) return status;
  ZERR scratch = 0;
  if (paper == nullptr) paper = &scratch;
  *paper = 0;
  const ZERR status = read_modes(self, paper);
  // Width in the low word, height in the high: 850 and 1100 give 0x044C0352. These copies are made
  // on failure too, from whatever srGet then holds.
  self.paperPair = self.srGet.paperWidth | (DWORD{self.srGet.paperHeight} << 16);
  self.dwScanPaperWidth = self.srGet.paperWidth;
  self.dwScanPaperHeight = self.srGet.paperHeight;
  self.bScannerReady = status == ZERR_OK;
  return status;
}

ZERR reopen(TrnInstance& self) {
  const DWORD board = static_cast<DWORD>(self.board.number);
  if (attribute_board(self)) {
    if (ZERR status = ScannerCalls(self, self.hScanner).call(kAttrClose, 0, 0, nullptr)) return status;
    self.hScanner = 0;
    if ((self.bfScanners & 0x1) != 0) {
      ScannerCalls(self, self.hScannerSlave).call(kAttrClose, 0, 0, nullptr);
      self.hScannerSlave = 0;
    }
  }
  self.board.bScannerReserved = FALSE;
  self.bScannerOpen = FALSE;
  if (ZERR status = status_xlate(zrq::acb::AcbPcbCmd151(board), 0)) return status;
  // Cleared once command 151 has succeeded; after an earlier failure it stays set, and the next
  // pass tries the reopen again.
  self.bReopenNeeded = FALSE;
  return scanner_reserve(self);
}

}  // namespace trn
