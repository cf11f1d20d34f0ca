// The capabilities of a scanner at its first open: item by item on boards
// 11 and 12, from the scanner block (command 143) on the others; then the
// endorser's, the scan stop's and the duplex capability.

#include <cstddef>
#include <cstring>

#include "binding/command_blocks.h"
#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "pipeline/connection.h"
#include "pipeline/status.h"

namespace trn {
namespace {

// Fills the capability fields that later settings depend on, by one of two paths chosen by
// attribute_board: item by item over the scanner handle, or in one block from the board. Both
// paths fill srGet and derive the make-specific flags from it, then read_caps adds the endorser,
// scan stop and duplex values. Items that a scanner may lack turn a failed read into a default; a
// failure of the other reads ends the whole call.
constexpr WORD kRotationItem = 120;
constexpr WORD kStopItem = 100;
constexpr DWORD kOptionFunction = 0x4;  // the option word's make-specific function
constexpr DWORD kFeedBothSides = 0x40;
constexpr DWORD kScanStop = 4;

// Capability words of srGet by item: 1, 2, 5 to 13.
constexpr BlockField kModeCaps[] = {
    {1, offsetof(ScannerBlock, capDpi), 4},          {2, offsetof(ScannerBlock, capSize), 4},
    {5, offsetof(ScannerBlock, capSource), 2},       {6, offsetof(ScannerBlock, capDestination), 2},
    {7, offsetof(ScannerBlock, capDirection), 2},    {8, offsetof(ScannerBlock, capDensity), 2},
    {9, offsetof(ScannerBlock, capContrast), 2},     {10, offsetof(ScannerBlock, capDataType), 2},
    {11, offsetof(ScannerBlock, capFeed), 4},        {12, offsetof(ScannerBlock, cap12), 2},
    {13, offsetof(ScannerBlock, cap13), 2},
};

bool ace_of(const ScannerBlock& block) { return block.type == 1 && (block.option & kOptionFunction) != 0; }

// The scanner's own rotation: item 120's capability, both sides set to
// their codes (0 after an open). A scanner without it: 0.
ZERR rotation_caps(TrnInstance& self, ScannerCalls& master) {
  DWORD cap = 0;
  if (master.read(kAttrCapability, kRotationItem, &cap) != ZERR_OK) return ZERR_OK;
  self.capRotation = cap;
  if (ZERR status = master.set(kRotationItem, self.rotationCodes[0])) return status;
  // Bit 0x1 marks a slave scanner; without it hScannerSlave was not opened and must not be used.
  if ((self.bfScanners & 0x1) == 0) return ZERR_OK;
  return ScannerCalls(self, self.hScannerSlave).set(kRotationItem, self.rotationCodes[1]);
}

// Item 350 tells that the scanner has more than bitonal; 351 and 352 say which.
ZERR image_caps(TrnInstance& self, ScannerCalls& master) {
  DWORD answer = 0;
  // A scanner that refuses item 350 is taken as bitonal, with 1 in both fields, and the call still
  // succeeds.
  if (master.read(kAttrCapability, 350, &answer) != ZERR_OK) {
    self.capScanBitsPerSamp = 1;
    self.capScanSampPerPixel = 1;
    return ZERR_OK;
  }
  if (ZERR status = master.read(kAttrCapability, 351, &answer)) return status;
  // The answer's bits become a mask: 0x4 gives 3, 0x8 alone gives 1 | 4 = 5, and both give 3 | 4 =
  // 7.
  self.capScanBitsPerSamp = (answer & 0x4) != 0 ? 3 : 1;
  if ((answer & 0x8) != 0) self.capScanBitsPerSamp |= 0x4;
  if (ZERR status = master.read(kAttrCapability, 352, &answer)) return status;
  self.capScanSampPerPixel = (answer & 0x4) != 0 ? 3 : 1;
  return ZERR_OK;
}

// The make-specific functions: Fujitsu (130, 129, zoom 153), Kodak (170).
void make_caps(TrnInstance& self, ScannerCalls& master) {
  self.bAce = ace_of(self.srGet);
  DWORD answer = 0;
  // Cleared first because the nested reads below set the later fields only when the earlier item
  // answered.
  self.capFujitIP = self.capFujitIP2 = self.capFujitZoomEnable = 0;
  if (master.read(kAttrCapability, 130, &answer) == ZERR_OK) {
    self.capFujitIP = answer;
    if (master.read(kAttrCapability, 129, &answer) == ZERR_OK) {
      self.capFujitIP2 = answer;
      self.capFujitZoomEnable = master.read(kAttrCapability, 153, &answer) == ZERR_OK ? 1 : 0;
    }
  }
  self.capKodakIP = master.read(kAttrCapability, 170, &answer) == ZERR_OK ? answer : 0;
}

ZERR attribute_caps(TrnInstance& self) {
  ScannerCalls master(self, self.hScanner);
  if (ZERR status = master.status()) return status;
  if (ZERR status = rotation_caps(self, master)) return status;
  for (const BlockField& field : kModeCaps) {
    DWORD answer = 0;
    // Unlike the optional items, each of these must answer, or the open fails here.
    if (ZERR status = master.read(kAttrCapability, field.item, &answer)) return status;
    put_field(self.srGet, field, answer);
  }
  if (ZERR status = image_caps(self, master)) return status;
  DWORD answer = 0;
  if (ZERR status = master.read(kAttrValue, 14, &answer)) return status;
  self.srGet.type = static_cast<WORD>(answer);
  if (ZERR status = master.read(kAttrValue, 15, &answer)) return status;
  self.srGet.kind = static_cast<WORD>(answer);
  if (ZERR status = master.read(kAttrCapability, 16, &answer)) return status;
  self.srGet.option = static_cast<WORD>(answer);
  // Comes after type and option are stored, since ace_of tests both: type 1 with option bit 0x4
  // set gives bAce.
  make_caps(self, master);
  return wren_probe(self);
}

// Board types whose block scanners zoom.
bool zooming_board(WORD type) {
  switch (type) {
    case 1: case 3: case 4: case 5: case 7: case 8: case 9: return true;
    default: return false;
  }
}

ZERR block_caps(TrnInstance& self) {
  DWORD pair[2] = {0, 0};
  const AcbStatus board = zrq::acb::AcbPcbCmd143(static_cast<DWORD>(self.board.number),
                                                 reinterpret_cast<BYTE*>(&self.srGet), pair);
  // The pair is looked at only when the board command returned 0, as in scn_attr_all.
  if (ZERR status = board != 0 ? status_xlate(board, 0) : status_xlate(pair[0], pair[1] & 0xFFFF)) return status;
  self.bAce = ace_of(self.srGet);
  // No items are asked on this path, so the flags follow from the block. Type 0 with option bit
  // 0x4 gives capFujitIP 1; the zoom flag is then 1 on board type 3 and 0 on type 6.
  self.capFujitIP = self.srGet.type == 0 && (self.srGet.option & kOptionFunction) != 0 ? 1 : 0;
  self.capFujitZoomEnable = self.capFujitIP != 0 && zooming_board(self.wBoardType) ? 1 : 0;
  self.capKodakIP = 0;
  self.bHdwrIPConv = FALSE;
  self.dwHdwrIPConv = 0;
  return ZERR_OK;
}

}  // namespace

ZERR read_caps(TrnInstance& self, ZERR* paper) {
  if (paper != nullptr) *paper = 0;
  // Reset before the branch: block_caps does not touch these, and rotation_caps sends the codes to
  // the scanner, so they must be 0 by then.
  self.capRotation = 0;
  self.rotationCodes[0] = self.rotationCodes[1] = 0;
  const bool attributes = attribute_board(self);
  self.capHdwrIPConv = attributes ? 1 : 0;
  if (ZERR status = attributes ? attribute_caps(self) : block_caps(self)) return status;
  // On boards without attributes this and the next call return success at once and leave the
  // endorser fields alone.
  if (ZERR status = read_endorser_ranges(self)) return status;
  if (ZERR status = read_endorser_caps(self)) return status;
  DWORD stop = 0;
  // The test of attributes comes first so that no call goes out on a handle such a board does not
  // open. A failed read counts as no stop support.
  const bool stops = attributes &&
                     ScannerCalls(self, self.hScanner).read(kAttrCapability, kStopItem, &stop) == ZERR_OK &&
                     (stop & 0x4) != 0;
  // 3 is the base mask; a scanner whose answer has bit 0x4 adds 4, giving 7.
  self.capWfScanStop = stops ? 7 : 3;
  self.wfScanStop = kScanStop;
  // Needs capFeed, which either path has filled by now: from item 11 or from the block.
  self.capDuplex = (self.srGet.capFeed & kFeedBothSides) != 0 ? 2 : 0;
  return ZERR_OK;
}

}  // namespace trn
