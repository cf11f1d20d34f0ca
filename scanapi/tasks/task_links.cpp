// Links between board tasks and the default pipeline built from the
// session's settings.

#include "ascii_case.h"
#include "board_tasks.h"
#include "zcl/profile.h"
#include "zrq/tasks.h"

namespace zrq::tasks {
namespace {

bool open_record(const ZVSession& s, int type) {
  return type >= 0 && type < kTaskTypes && s.board[0].task[type].bOpen;
}

// What the settings ask of the pipeline.
struct Wanted {
  bool rotation = false;
  bool scannerRotates = false;
  bool deskew = false;
  bool barcode = false;
  bool barcodeLearnOrAngle = false;
  bool patch = false;
};

// A rotation flag as the scanner's rotation attribute counts it.
DWORD scanner_rotation(DWORD flag) {
  if (flag & 0x1) return 0;
  if (flag & 0x2) return 1;
  if (flag & 0x4) return 2;
  return 4;
}

// The rotation the settings ask, and whether the reserved scanner can turn
// the pages itself (its rotation attribute's capability, kept at its open).
// Stored pages of a disk job never pass the scanner: the board turns them.
Wanted wanted(ZVSession& s, bool diskSource) {
  Wanted w;
  w.rotation = !(s.uRotationFront == 1 && s.uRotationBack == 1);
  if (w.rotation && s.board[0].bScanResv && !diskSource) {
    DWORD asked = 0;
    if (s.uRotationFront != 1) asked |= scanner_rotation(s.uRotationFront);
    if (s.uRotationBack != 1) asked |= scanner_rotation(s.uRotationBack);
    w.scannerRotates = (asked & s.srGet.rotationCap) != 0;
  }
  w.deskew = s.hDeskew == 0 && s.bSkewDetection;
  if (s.hBarcode == 0) {
    w.barcode = s.bBarEnable != 0;
    w.barcodeLearnOrAngle = s.bBarLearn || (s.ufBarAngle != 1 && s.ufBarAngle != 2);
  }
  w.patch = s.hPatchcode == 0 && s.bPatchEnable;
  return w;
}

bool torrent_scan_raw() {
  char text[16] = {};
  ZCLGetProfileString("Defaults", "TorrentScanRaw", "", text, sizeof text, "Zivra200.ini");
  return zv::equal_ignore_case(text, "True");
}

void set_block(ZVSession& s, int type, DWORD blockType, DWORD blockSize) {
  set_setting(s, kTaskKinds[type].blockTypeId, blockType);
  if (blockSize != 0) set_setting(s, kTaskKinds[type].blockSizeId, blockSize);
}

// The builder keeps the task the next one links from.
struct Chain {
  ZVSession& s;
  int previous;
  // Unlinks `type`, gives it its block type and size and links it on.
  ZERR place(int type, DWORD blockSize, bool wholePagesBefore) {
    if (ZERR status = unlink(s, type)) return status;
    set_block(s, type, kPieces, blockSize);
    if (wholePagesBefore) set_block(s, previous, kWholePages, 0);
    if (ZERR status = link(s, previous, type)) return status;
    previous = type;
    return ZERR_OK;
  }
};

// The start of a scanner's chain; `done` when the scan task feeds the
// page output directly.
ZERR scanner_start(ZVSession& s, const Wanted& w, int* start, bool* done) {
  const bool longScan = setting(s, ZVS_srGet_modes_function_20000) != 0;
  if (longScan && w.rotation) return ZRQ_ROTATION_LONG_SCAN;
  if (longScan && (w.deskew || w.patch)) return ZRQ_PROCESSING_LONG_SCAN;
  if (ZERR status = unlink(s, kScan)) return status;
  set_block(s, kScan, longScan ? kPieces : kWholePages, longScan ? 200000 : 0);
  const DWORD dataTypes = capability(s, ZVS_srGet_modes_data_type);
  *done = false;
  if (s.dwScanSampPerPixel != 1 || s.dwScanBitsPerSamp != 1) {
    *done = true;
    if (ZERR status = link(s, kScan, kOutput5)) return status;
    if (dataTypes & 0x1000) {
      set_setting(s, ZVS_srGet_modes_data_type, 0x1000);
    } else {
      set_block(s, kScan, kPieces, 60000);
    }
    return ZERR_OK;
  }
  if ((dataTypes & 0x4) && !torrent_scan_raw()) {
    set_setting(s, ZVS_srGet_modes_data_type, 4);
    const bool byModules = (!w.rotation || s.hRotate != 0) && !w.barcode && !w.deskew && !w.patch;
    if (byModules) {
      *done = true;
      return link(s, kScan, kOutput5);
    }
    if (ZERR status = unlink(s, kDecompress)) return status;
    set_block(s, kDecompress, kWholePages, 0);
    if (ZERR status = link(s, kScan, kDecompress)) return status;
    *start = kDecompress;
    return ZERR_OK;
  }
  set_setting(s, ZVS_srGet_modes_data_type, 0);
  *start = kScan;
  return ZERR_OK;
}

}  // namespace

ZERR link(ZVSession& s, int from, int to) {
  if (!open_record(s, from) || !open_record(s, to)) return ZERR_BAD_ID;
  if (!s.bHardware) return ZERR_OK;
  for (int n = 0; n < board_count(s); ++n) {
    ZVBoard& board = s.board[n];
    BYTE* image = board.task[from].image;
    int slot = 0;
    while (slot < kTaskLinks && get32(image, kLinkHandles + 4 * slot) != 0) ++slot;
    if (slot == kTaskLinks) return ZRQ_TASK_LIST_FULL;
    put32(image, kLinkHandles + 4 * slot, board.task[to].handle);
    put32(image, kLinkBlocks + 4 * slot, board.task[to].blockAddress);
  }
  return ZERR_OK;
}

ZERR unlink(ZVSession& s, int type) {
  if (!open_record(s, type)) return ZERR_BAD_ID;
  if (!s.bHardware) return ZERR_OK;
  for (int n = 0; n < board_count(s); ++n) {
    std::memset(s.board[n].task[type].image + kLinkHandles, 0, 4 * kTaskLinks);
  }
  return ZERR_OK;
}

ZERR set_default_links(ZVSession& s, bool diskSource, bool scaledSecondImage) {
  const Wanted w = wanted(s, diskSource);
  Chain chain{s, kDecompress};
  if (diskSource) {
    if (ZERR status = unlink(s, kDecompress)) return status;
    set_block(s, kDecompress, kWholePages, 0);
  } else {
    bool done = false;
    if (ZERR status = scanner_start(s, w, &chain.previous, &done)) return status;
    if (done) return ZERR_OK;
  }
  const bool longScan = !diskSource && setting(s, ZVS_srGet_modes_function_20000) != 0;
  // The scanner's own rotation, which a settings set writes to it.
  s.srGet.rotation[0] = s.srGet.rotation[1] = 0;
  if (w.rotation) {
    set_block(s, chain.previous, kWholePages, 0);
    if (w.scannerRotates) {
      s.srGet.rotation[0] = scanner_rotation(s.uRotationFront);
      s.srGet.rotation[1] = scanner_rotation(s.uRotationBack);
    } else if (ZERR status = chain.place(kRotate, 100000, false)) {
      return status;
    }
  }
  if (w.barcode) {
    if (w.barcodeLearnOrAngle && longScan) return ZRQ_PROCESSING_LONG_SCAN;
    if (ZERR status = chain.place(kBarcode, 100000, w.barcodeLearnOrAngle)) return status;
  }
  if (w.deskew) {
    if (ZERR status = chain.place(kDeskew, 100000, true)) return status;
  }
  if (ZERR status = chain.place(kPatch, 100000, false)) return status;
  if (scaledSecondImage) {
    const int before = chain.previous;
    if (ZERR status = chain.place(kScale, 50000, false)) return status;
    if (ZERR status = link(s, kScale, kOutput6)) return status;
    chain.previous = before;
  }
  if (ZERR status = chain.place(kCompress, 16384, false)) return status;
  return link(s, kCompress, kOutput5);
}

}  // namespace zrq::tasks
