// The parameter blocks of the board tasks, written at the start of every
// job: the head of links and hand-over mode the slot keeps, and the fields
// of each task.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "binding/acb_binding.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"
#include "zcl/system.h"

namespace trn {
namespace {

constexpr ZERR kNoBlock = -108;
constexpr ZERR kNoCode = -32395;
constexpr WORD kNativeCompression = 11;  // the board's own bitonal coding on boards 11 and 12
constexpr WORD kFastScanner = 10;        // a scanner type word that needs the longer timing
constexpr DWORD kFastTiming = 20;
constexpr DWORD kCropBit = 1;
constexpr uint64_t kLeastPiece = 100000;

// A block being filled: a copy of the slot's image, fields in host order.
class Block {
 public:
  Block(TrnInstance& self, int type) : self_(self), type_(type) {
    std::memcpy(bytes_, self.board.slots[type].image, sizeof bytes_);
  }
  void put16(size_t at, DWORD v) {
    const WORD w = static_cast<WORD>(v);
    std::memcpy(bytes_ + at, &w, 2);
  }
  void put32(size_t at, DWORD v) { std::memcpy(bytes_ + at, &v, 4); }
  // The head's hand-over mode and piece size.
  void head(WORD mode, DWORD piece) {
    put16(40, mode);
    put16(42, 0);
    put32(44, piece);
  }
  // Swapped into board order and written to the task's block address.
  ZERR write() {
    const TaskKind& kind = kTaskTable[type_];
    if (ZERR status = check_board_status(bytes_, kind.format)) return status;
    const TrnTaskSlot& slot = self_.board.slots[type_];
    return status_xlate(zrq::acb::AcbDynWriteNByte(static_cast<DWORD>(self_.board.number), bytes_, slot.address,
                                                   kind.blockBytes),
                        0);
  }

 private:
  TrnInstance& self_;
  int type_;
  BYTE bytes_[kBlockImageBytes];
};

// Success without a write for a task that is not open; -108 for one with
// no block; else the block to fill.
template <typename Fill>
ZERR write_block(TrnInstance& self, int type, Fill fill) {
  const TrnTaskSlot& slot = self.board.slots[type];
  if (!slot.open) return ZERR_OK;
  if (slot.address == 0) return kNoBlock;
  Block block(self, type);
  if (ZERR status = fill(block)) return status;
  return block.write();
}

bool bitonal(const TrnInstance& self) { return self.dwScanSampPerPixel == 1 && self.dwScanBitsPerSamp == 1; }
bool duplex(const TrnInstance& self) { return self.capDuplex == 2 && self.bDuplex && !self.bWrenRescan; }

// The pre-scan count of the scan block; with pieces, their size.
ZERR scan_prescan(TrnInstance& self, LONG* count, DWORD* piece) {
  const ScannerBlock& b = self.srGet;
  const bool dup = duplex(self);
  if ((b.dpi & 0x100) != 0 || (b.size & 0x10000) != 0 || (b.direction & 0x4) != 0) {
    *count = dup ? std::max<LONG>(2 * static_cast<LONG>(self.uPreScan), 1) : static_cast<LONG>(self.uPreScan);
    return ZERR_OK;
  }
  PreScanShape shape{};
  // The windows are the whole paper on both sides.
  shape.size = page_bytes(self, b.paperWidth, b.paperHeight);
  if (shape.size > 0xFFFFFFFFu) return -50;
  const bool needed = rotation_needed(self);
  shape.held = bitonal(self) || self.nScanMode == kWholePages;
  shape.boardRotation = needed && !scanner_turns_pages(self);
  shape.duplex = dup;
  shape.twoSided = dup && (b.capFeed & 0x100000) != 0;
  if (ZERR status = prescan_count(self, shape, count)) return status;
  if (self.nScanMode == kPieces) *piece = static_cast<DWORD>(std::max(shape.size / 6, kLeastPiece));
  return ZERR_OK;
}

}  // namespace

ZERR write_scan_block(TrnInstance& self, LONG pages) {
  return write_block(self, kTypeScan, [&](Block& block) -> ZERR {
    LONG prescan = 0;
    DWORD piece = self.dwScanPiece;
    if (ZERR status = scan_prescan(self, &prescan, &piece)) return status;
    if (self.srGet.type == kFastScanner) self.timing = std::max(self.timing, kFastTiming);
    block.head(static_cast<WORD>(self.nScanMode), piece);
    block.put32(48, self.board.slots[kTypeControl].handle);
    block.put16(52, ZCLGetTickCount());
    block.put16(54, pages == -1 ? 0xFFFF : static_cast<DWORD>(pages));
    block.put16(56, self.bWrenCropDefeat && bitonal(self) ? kCropBit : 0);
    block.put16(58, self.srGet.type == kFastScanner ? self.timing * 10 : 150);
    block.put16(60, static_cast<DWORD>(prescan));
    block.put16(62, 0);
    block.put16(64, duplex(self) ? 1 : 0);
    block.put16(66, self.endorser.values[1]);  // the endorser switch (item 212)
    for (size_t at = 68; at < 84; at += 2) block.put16(at, 0);
    block.put32(84, self.hScanner);
    block.put32(88, self.hScannerSlave);
    block.put32(92, 0);
    block.put32(96, 0);
    return ZERR_OK;
  });
}

ZERR write_rotate_block(TrnInstance& self, LONG) {
  return write_block(self, kTypeRotate, [&](Block& block) -> ZERR {
    block.head(0, 0);
    const DWORD front = board_rotation_code(self.dwfScanRotateAngle[0]);
    block.put16(48, front);
    block.put16(50, front);  // no back window record: the back takes the front's angle
    block.put16(52, 0);
    block.put16(54, 0);
    return ZERR_OK;
  });
}

LONG board_compression_code(DWORD format) {
  struct Row {
    DWORD bit;
    LONG code;
  };
  constexpr Row kRows[] = {{0x1, 1},   {0x2, 2},  {0x4, 8},     {0x8, 3},     {0x10, 0},      {0x20, -1},
                           {0x40, 6},  {0x80, -1}, {0x100, 9},  {0x200, 7},   {0x1000000, -1}};
  for (const Row& row : kRows) {
    if ((format & row.bit) != 0) return row.code;
  }
  return kNoCode;
}

ZERR write_compress_block(TrnInstance& self, LONG) {
  return write_block(self, kTypeCompress, [&](Block& block) -> ZERR {
    block.head(static_cast<WORD>(self.nCompressMode), self.dwCompressPiece);
    const bool native = self.wBoardType == 11 || self.wBoardType == 12;
    block.put16(48, native ? kNativeCompression : static_cast<DWORD>(board_compression_code(self.compressFormat)));
    block.put16(50, 0);
    block.put16(52, self.wPostScan);
    block.put16(54, 0);
    block.put32(56, 0);
    block.put32(60, self.dwHdwrIPConv);
    block.put32(64, 0);
    block.put32(68, 0);
    return ZERR_OK;
  });
}

// The blocks whose options have no setting: the head, then zeros.
template <int Type>
ZERR write_zero_block(TrnInstance& self) {
  return write_block(self, Type, [&](Block& block) -> ZERR {
    block.head(0, 0);
    for (size_t at = 48; at < kTaskTable[Type].blockBytes; at += 2) block.put16(at, 0);
    return ZERR_OK;
  });
}

ZERR write_scale_block(TrnInstance& self, LONG) { return write_zero_block<kTypeScale>(self); }
ZERR write_barcode_block(TrnInstance& self, LONG) { return write_zero_block<kTypeBarcode>(self); }
ZERR write_window_block(TrnInstance& self, LONG) { return write_zero_block<kTypeWindow>(self); }
ZERR write_patch_block(TrnInstance& self, LONG) { return write_zero_block<kTypePatch>(self); }

WORD skew_slope(LONG tenths) {
  if (tenths == 0) return 32766;
  return static_cast<WORD>(static_cast<LONG>(10 / std::tan(tenths * 0.1 * 3.141592654 / 180) + 0.5));
}

ZERR write_skew_block(TrnInstance& self, LONG) {
  return write_block(self, kTypeDeskew, [&](Block& block) -> ZERR {
    block.head(0, 0);
    for (size_t at = 48; at < 56; at += 2) block.put16(at, 0);
    block.put16(56, 2);
    block.put16(58, 0);
    block.put16(60, 0);
    block.put16(62, skew_slope(0));
    block.put16(64, skew_slope(0));
    block.put16(66, 0);
    return ZERR_OK;
  });
}

}  // namespace trn
