// The settings written to the scanner: the endorser, the enhancement
// hardware, the scan modes (item by item on boards 11 and 12, command 144
// on the others), the scanner's own rotation and the make-specific image
// processing; a stale connection is reopened and written once more.

#include "binding/command_blocks.h"
#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "pipeline/connection.h"
#include "pipeline/status.h"
#include "tasks/board_tables.h"

namespace trn {
namespace {

// Sends the settings held in TrnInstance, srGet above all, to the scanner. apply needs an earlier
// successful read, settles the duplex and 0x4000 feed flags and calls write_settings, which
// repeats write_pass once after a stale connection. A pass writes the endorser, the enhancement
// hardware, the rotation, the scan modes and the image processing in that order, and the first
// failure ends it. Meanwhile srGet may hold the ACE table's values, which AceValues takes out
// again on return. scanner_status, commit and read_paper_size work outside that path.
constexpr WORD kRotationItem = 120;
constexpr DWORD kFeedDuplex = 0x10;
constexpr DWORD kFeedFlagsOwn = 0x4000;
constexpr DWORD kFeedModeBits = 0x4 | 0x8 | 0x800;
// Under ACE the bits 0x4, 0x8, 0x400 and 0x800 come from the table alone; the user's other flags
// stay. Feed 0x4014 with table bits 0x400 goes out as 0x4410.
constexpr DWORD kFeedAceKept = ~DWORD{0x4 | 0x8 | 0x400 | 0x800};
constexpr DWORD kFeedNoMode = 0x8000;
constexpr ZERR kNoSuchMode = -33;
constexpr ZERR kNotRead = -110;

bool has_slave(const TrnInstance& self) { return (self.bfScanners & 0x1) != 0; }

// 2 to the power n for 1 to `most`, else 1.
DWORD power_or_one(DWORD n, DWORD most) { return n >= 1 && n <= most ? DWORD{1} << n : 1; }

// The user's density, contrast and feed flags while the ACE table's go to
// the scanner; put back whichever way the write ends.
class AceValues {
 public:
  explicit AceValues(TrnInstance& self) : self_(self) {}
  ~AceValues() {
    // Without take_table nothing was saved, and the zeros held here must not reach srGet.
    if (!kept_) return;
    self_.srGet.density = density_;
    self_.srGet.contrast = contrast_;
    self_.srGet.feed = feed_;
  }
  ZERR take_table() {
    density_ = self_.srGet.density;
    contrast_ = self_.srGet.contrast;
    feed_ = self_.srGet.feed;
    kept_ = true;
    WORD density = 0, contrast = 0;
    DWORD bits = 0;
    // -250 for a combination the table lacks, -24 outside it.
    if (ZERR status = ZRQAceDensity(self_.wBHAceFunction, self_.wBHAceSensitivity, &density)) return status;
    if (ZERR status = ZRQAceContrast(self_.wBHAceFunction, self_.wBHAceSensitivity, &contrast)) return status;
    if (ZERR status = ZRQAceFunction(self_.wBHAceFunction, self_.wBHAceSensitivity, &bits)) return status;
    // srGet changes after the three lookups have succeeded, so a combination the table lacks
    // leaves the user's values in place.
    self_.srGet.density = density;
    self_.srGet.contrast = contrast;
    self_.srGet.feed = bits | (feed_ & kFeedAceKept);
    return ZERR_OK;
  }

 private:
  TrnInstance& self_;
  bool kept_ = false;
  WORD density_ = 0, contrast_ = 0;
  DWORD feed_ = 0;
};

ZERR set_rotation(TrnInstance& self) {
  if (self.capRotation == 0) return ZERR_OK;
  if (ZERR status = ScannerCalls(self, self.hScanner).set(kRotationItem, self.rotationCodes[0])) return status;
  if (!has_slave(self)) return ZERR_OK;
  return ScannerCalls(self, self.hScannerSlave).set(kRotationItem, self.rotationCodes[1]);
}

ZERR block_write(TrnInstance& self, ZERR* paper) {
  const ScannerBlock& b = self.srGet;
  // Where two 16-bit fields share a value, the first is in the low word: source 4 with destination
  // 1 travels as 0x00010004. The command takes the values by position, so their order matters.
  const DWORD values[7] = {b.dpi,
                           b.size,
                           b.source | (DWORD{b.destination} << 16),
                           b.direction | (DWORD{b.density} << 16),
                           b.contrast | (DWORD{b.dataType} << 16),
                           b.feed,
                           b.item12 | (DWORD{b.item13} << 16)};
  DWORD pair[2] = {0, 0};
  const AcbStatus board = zrq::acb::AcbPcbCmd144(static_cast<DWORD>(self.board.number), values, &self.paperPair, pair);
  ZERR status = board != 0 ? status_xlate(board, 0) : status_xlate(pair[0], pair[1] & 0xFFFF);
  // Paper out and jam do not fail the write: they are reported through `paper`, and the pass goes
  // on to the image processing.
  if (status == -37 || status == -38) {
    *paper = status;
    status = ZERR_OK;
  }
  return status;
}

// Bits and samples: item 350 the kind, 351 the bits, 352 the samples.
DWORD image_kind(const TrnInstance& self) {
  if (self.dwScanSampPerPixel == 2) return 4;
  return self.dwScanBitsPerSamp == 1 ? 1 : 2;
}
DWORD image_bits(const TrnInstance& self) {
  switch (self.dwScanBitsPerSamp) {
    case 4: return 8;
    case 2: return 4;
    default: return 1;
  }
}

ZERR modes_to(TrnInstance& self, ScannerCalls& scanner) {
  const ScannerBlock& b = self.srGet;
  const DWORD modes[][2] = {{1, b.dpi},         {5, b.source},   {2, b.size},        {6, b.destination},
                            {7, b.direction},   {8, b.density},  {9, b.contrast},    {10, b.dataType},
                            {11, b.feed},       {12, b.item12},  {13, b.item13}};
  for (const auto& [item, value] : modes) {
    if (ZERR status = scanner.set(static_cast<WORD>(item), value)) return status;
  }
  if (self.capScanBitsPerSamp > 1 || self.capScanSampPerPixel > 1) {
    if (ZERR status = scanner.set(350, image_kind(self))) return status;
    if (ZERR status = scanner.set(351, image_bits(self))) return status;
    if (ZERR status = scanner.set(352, self.dwScanSampPerPixel == 2 ? 4 : 1)) return status;
  }
  // The scan window: the whole page.
  for (WORD item : {110, 112, 111, 113}) {
    if (ZERR status = scanner.set(item, 0)) return status;
  }
  return scanner.commit();
}

// Master before slave, then the master's status and paper size, read after the commit so that
// srGet matches the modes just written. A failed step skips the calls after it; without a status
// call the pair is still 0, and `stale` comes out false. The master's paper state is stored last
// and so wins over the slave's.
ZERR attribute_write(TrnInstance& self, ZERR* paper, bool* stale) {
  ScannerCalls master(self, self.hScanner);
  ZERR status = modes_to(self, master);
  if (status == ZERR_OK && has_slave(self)) {
    ScannerCalls slave(self, self.hScannerSlave);
    status = modes_to(self, slave);
    if (slave.paper() != 0) *paper = slave.paper();
  }
  if (status == ZERR_OK) status = master.status();
  *stale = master.stale();
  DWORD width = 0, height = 0;
  if (status == ZERR_OK) status = master.read(kAttrValue, 3, &width);
  if (status == ZERR_OK) status = master.read(kAttrValue, 4, &height);
  if (master.paper() != 0) *paper = master.paper();
  if (status != ZERR_OK) return status;
  self.srGet.paperWidth = static_cast<WORD>(width);
  self.srGet.paperHeight = static_cast<WORD>(height);
  self.paperPair = self.srGet.paperWidth | (DWORD{self.srGet.paperHeight} << 16);
  self.dwScanPaperWidth = self.srGet.paperWidth;
  self.dwScanPaperHeight = self.srGet.paperHeight;
  return ZERR_OK;
}

ZERR fujitsu_to(TrnInstance& self, ScannerCalls& scanner) {
  if (ZERR status = scanner.set(130, self.capFujitIP)) return status;
  if (self.capFujitIP == 0) return ZERR_OK;
  // Settings become single bits: a DTC mode of 1 gives 2, and power_or_one turns curve 3 into 8,
  // while 0 or 8, outside 1 to 7, gives 1.
  const DWORD dtc = self.wFujitDTCMode == 0 ? 1 : self.wFujitDTCMode == 1 ? 2 : 4;
  const DWORD gamma = self.wFujitGamma == 1 ? 2 : self.wFujitGamma == 2 ? 4 : 1;
  const DWORD values[][2] = {{131, dtc},
                             {132, self.wFujitPresetMode},
                             {140, 0},
                             {141, power_or_one(self.wFujitDTCCurve, 7)},
                             {142, power_or_one(self.wFujitEmphasis, 4)},
                             {143, 0},
                             {144, gamma},
                             {145, 0}, {146, 0}, {147, 0}, {148, 0}, {149, 0}, {150, 0},
                             {151, power_or_one(self.wFujitVariance, 7)},
                             {152, 0},
                             {153, static_cast<DWORD>(self.bFujitZoomEnable)},
                             {154, self.wFujitZoomHorz},
                             {155, static_cast<DWORD>(self.bFujitZoomEnable)},
                             {156, self.wFujitZoomVert},
                             {157, 0}};
  for (const auto& [item, value] : values) {
    if (ZERR status = scanner.set(static_cast<WORD>(item), value)) return status;
  }
  return ZERR_OK;
}

// The codes do not follow the numbering: 1 and 2 share 16, 3 drops to 4, and an unknown value gets
// 1.
DWORD kodak_halftone(WORD halftone) {
  switch (halftone) {
    case 1: case 2: return 16;
    case 3: return 4;
    case 4: return 8;
    case 5: return 32;
    case 6: return 64;
    case 7: return 128;
    default: return 1;
  }
}

ZERR kodak_to(TrnInstance& self, ScannerCalls& scanner) {
  if (ZERR status = scanner.set(170, self.capKodakIP)) return status;
  if (self.capKodakIP == 0) return ZERR_OK;
  // A preset goes alone. Without one, 171 is sent as 0 and the single values follow, contrast and
  // density among them a second time; these are the ACE table's while bAce is set, as srGet still
  // holds them.
  if (self.wKodakPresetMode != 0) {
    if (ZERR status = scanner.set(171, self.wKodakPresetMode)) return status;
  } else {
    const WORD filter = self.wKodakImageFilter, noise = self.wKodakNoiseFilter;
    const DWORD values[][2] = {{171, 0},
                               {174, filter == 1 ? 2u : filter == 2 ? 4u : filter == 3 ? 8u : 1u},
                               {172, noise == 1 ? 2u : noise == 2 ? 4u : 1u},
                               {173, kodak_halftone(self.wKodakHalftone)},
                               {181, 0},
                               {9, self.srGet.contrast},
                               {8, self.srGet.density},
                               {176, 0}};
    for (const auto& [item, value] : values) {
      if (ZERR status = scanner.set(static_cast<WORD>(item), value)) return status;
    }
  }
  return scanner.commit();
}

ZERR image_processing(TrnInstance& self) {
  for (DWORD handle : {self.hScanner, self.hScannerSlave}) {
    // Ends the loop before the slave's turn when there is no slave. If both handles are then
    // equal, say 0, it ends in the first round and nothing is sent.
    if (handle == self.hScannerSlave && !has_slave(self)) break;
    ScannerCalls scanner(self, handle);
    if (self.capFujitIP != 0) {
      if (ZERR status = fujitsu_to(self, scanner)) return status;
    } else if (self.capKodakIP != 0) {
      if (ZERR status = kodak_to(self, scanner)) return status;
    }
  }
  return ZERR_OK;
}

// One pass; `stale` tells whether the scanner reported a stale connection.
ZERR write_pass(TrnInstance& self, ZERR* paper, bool* stale) {
  *stale = false;
  if (self.bReopenNeeded) {
    if (ZERR status = reopen(self)) return status;
  }
  if (ZERR status = write_endorser_options(self)) return status;
  if (ZERR status = write_endorser(self)) return status;
  if (ZERR status = wren_apply(self)) return status;
  self.srGet.feed &= ~kFeedNoMode;
  // Declared at function level because its destructor puts the user's values back: inside the `if`
  // block that would happen before the modes are sent. It outlives image_processing too, and a
  // second pass starts from the user's values again.
  AceValues ace(self);
  if (self.bAce) {
    if (ZERR status = ace.take_table()) return status;
  } else {
    // Input and output are the same field; an unknown mode returns -33 before the field is
    // touched.
    if (ZERR status = feed_flags_of(self.dwFeedMode, self.srGet.feed, &self.srGet.feed)) return status;
  }
  if (ZERR status = set_rotation(self)) return status;
  ZERR status = attribute_board(self) ? attribute_write(self, paper, stale) : block_write(self, paper);
  if (status != ZERR_OK) return status;
  return image_processing(self);
}

ZERR write_settings(TrnInstance& self, ZERR* paper) {
  bool stale = false;
  const ZERR status = write_pass(self, paper, &stale);
  // A failure without a stale connection is final. The repeat starts over at the endorser and is
  // the last try, whatever it reports.
  if (status == ZERR_OK || !stale) return status;
  self.bReopenNeeded = TRUE;
  return write_pass(self, paper, &stale);
}

}  // namespace

// Replaces the mode bits and leaves the rest: mode 4 on flags 0x14 gives 0x810, which feed_mode_of
// turns back into 4.
ZERR feed_flags_of(DWORD mode, DWORD flags, DWORD* out) {
  flags &= ~kFeedModeBits;
  switch (mode) {
    case 1: flags |= 0x4; break;
    case 2: break;
    case 4: flags |= 0x800; break;
    case 0x8000: flags |= 0x8; break;
    default: return kNoSuchMode;
  }
  *out = flags;
  return ZERR_OK;
}

ZERR apply(TrnInstance& self, ZERR* paper) {
  if (ZERR status = scanner_ready(self, true)) return status;
  ZERR scratch = 0;
  if (paper == nullptr) paper = &scratch;
  *paper = 0;
  // The modes are sent from srGet as a set, so a read must have filled it first.
  if (!self.bScannerReady) return kNotRead;
  // The duplex bit is set or cleared afresh at each call, and 0x4000 copies the same bit of
  // capFeed: feed 0x4 with both becomes 0x4014.
  const bool duplex = self.capDuplex == 2 && self.bDuplex;
  self.srGet.feed = duplex ? self.srGet.feed | kFeedDuplex : self.srGet.feed & ~kFeedDuplex;
  const bool own = (self.srGet.capFeed & kFeedFlagsOwn) != 0;
  self.srGet.feed = own ? self.srGet.feed | kFeedFlagsOwn : self.srGet.feed & ~kFeedFlagsOwn;
  return write_settings(self, paper);
}

ZERR commit(TrnInstance& self) { return ScannerCalls(self, self.hScanner).commit(); }

ZERR scanner_status(TrnInstance& self, ZERR* paper) {
  ScannerCalls master(self, self.hScanner);
  const ZERR status = master.status();
  if (paper != nullptr) *paper = master.paper();
  return status;
}

ZERR read_paper_size(TrnInstance& self, DWORD id) {
  if (!self.bScannerOpen || !attribute_board(self)) return ZERR_OK;
  ScannerCalls master(self, self.hScanner);
  // Changed dpi, size and direction go to the scanner first, because the paper size it answers
  // next has to belong to them. bModesChanged itself is left as it is.
  if (self.bModesChanged) {
    const ScannerBlock& b = self.srGet;
    if (ZERR status = master.set(1, b.dpi)) return status;
    if (ZERR status = master.set(2, b.size)) return status;
    if (ZERR status = master.set(7, b.direction)) return status;
  }
  // Any id other than kPaperWidth is taken for the height.
  const bool width = id == kPaperWidth;
  DWORD answer = 0;
  if (ZERR status = master.read(kAttrValue, width ? 3 : 4, &answer)) return status;
  if (width) {
    self.srGet.paperWidth = static_cast<WORD>(answer);
    self.dwScanPaperWidth = self.srGet.paperWidth;
  } else {
    self.srGet.paperHeight = static_cast<WORD>(answer);
    self.dwScanPaperHeight = self.srGet.paperHeight;
  }
  return ZERR_OK;
}

}  // namespace trn
