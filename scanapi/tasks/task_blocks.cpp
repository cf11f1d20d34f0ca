// The parameter blocks of the board tasks, filled from the session's
// settings and written to the board before a job.

#include <algorithm>
#include <cmath>

#include "binding/acb_binding.h"
#include "board_tables.h"
#include "board_tasks.h"
#include "zcl/bits.h"
#include "zcl/system.h"
#include "zrq/helpers.h"
#include "zrq/tasks.h"

namespace zrq::tasks {
namespace {

// Fills the parameter blocks of the board tasks from the session's settings and writes them to the
// boards. update walks the boards and task types in a fixed order, skipping types that are
// switched off and the scan task on a board without the scanner reservation. For each open task,
// fill_block starts from the image in the task record, lets the type's own filler set fields from
// offset 48 on, and sets block type and size last. The first failure ends the update, and blocks
// written before it stay on the boards.
bool attribute_board(const ZVBoard& board) { return board.modelCode == 11 || board.modelCode == 12; }

// A rotation flag as the rotation task counts it.
DWORD board_rotation(DWORD flag) {
  // The lowest bit wins, so flag 0x3 gives 3; a flag with none of the three bits, 0 included,
  // gives 2.
  if (flag & 0x1) return 3;
  if (flag & 0x2) return 0;
  if (flag & 0x4) return 1;
  return 2;
}

// Ten times the cotangent of an angle in tenths of a degree, rounded; the
// largest word for no angle.
DWORD skew_slope(DWORD tenths) {
  if (tenths == 0) return 32766;
  // 450 tenths are 45 degrees with tangent 1, so about 10.5 is cut to 10; 10 tenths give 573. The
  // clamp turns a negative slope, as for 1000 tenths, into 0 before the unsigned cast.
  const double slope = 10.0 / std::tan(tenths / 10.0 * 3.141592654 / 180.0) + 0.5;
  return static_cast<DWORD>(std::clamp(slope, 0.0, 32766.0));
}

ZRQUnitRect unit_rect(const BYTE* bytes) {
  ZRQUnitRect r{};
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// Four 16-bit values and whether they are pixels; zero when off.
struct Window {
  DWORD v[4] = {0, 0, 0, 0};
  bool pixels = false;
  bool set = false;
};

// A picking rectangle in hundredths of an inch (or pixels as it is).
ZERR decompress_window(const BYTE* bytes, Window* w) {
  ZRQUnitRect r = unit_rect(bytes);
  w->pixels = r.unit == 4;
  w->set = true;
  if (!w->pixels) {
    if (ZERR status = ZRQMakeUnitClip(&r, 100, 100, 1, &r)) return status;
  }
  const LONG c[4] = {r.c1, r.c2, r.c3, r.c4};
  // Cut to the low 16 bits, so -1 becomes 65535; scan_window limits its values to 0 to 65535
  // instead.
  for (int i = 0; i < 4; ++i) w->v[i] = static_cast<DWORD>(c[i]) & 0xFFFF;
  return ZERR_OK;
}

void put_window(BYTE* block, size_t at, const Window& w) {
  for (int i = 0; i < 4; ++i) put16(block, at + 2 * i, w.v[i]);
}

ZERR fill_rotation(ZVSession& s, BYTE* block) {
  put16(block, 48, board_rotation(s.uRotationFront));
  // Unless the back side has its own settings, it takes the front's rotation.
  put16(block, 50, board_rotation(s.bBacksideEnable ? s.uRotationBack : s.uRotationFront));
  return ZERR_OK;
}

ZERR fill_compression(ZVSession& s, const ZVBoard& board, BYTE* block) {
  // Model codes 11 and 12 get code 11 whatever dwFormat holds. On other boards the table decides:
  // format 0x8 gives 3, and 0x20 gives -1, which the 16-bit field carries as 0xFFFF.
  LONG code = 11;
  if (!attribute_board(board)) {
    if (ZERR status = ZRQFormatToBoardCode(s.dwFormat, &code)) return status;
  }
  DWORD convolver = 0;
  if (s.bHdwrIPConv) {
    // With the option on, a value other than 1 or 2 fails the fill and so ends the whole update.
    if (s.dwfHdwrIPConv != 1 && s.dwfHdwrIPConv != 2) return ZERR_NOT_CAPABLE;
    convolver = s.dwfHdwrIPConv;
  }
  put16(block, 48, static_cast<DWORD>(code));
  put16(block, 50, s.uCompKFactor);
  put16(block, 52, s.wPostScan);
  put32(block, 56, s.dwCompFlag);
  put32(block, 60, convolver);
  return ZERR_OK;
}

constexpr ZCLPAIR kDensity[] = {{1, 0x400}, {2, 0}, {4, 0x200}, {7, 0x600}};
static_assert(std::size(kDensity) == 4);

ZERR fill_barcode(ZVSession& s, BYTE* block) {
  // Bit 0x1000 follows bit 0x20 and nothing else: 0x20 becomes 0x1020, and 0x1000 alone becomes 0.
  DWORD qualifiers = s.ufBarQualifiers & ~0x1000u;
  if (qualifiers & 0x20) qualifiers |= 0x1000;
  const DWORD density = ZCLCvtBits(kDensity, 4, s.ufBarDensity, ZCL_CVT_A_TO_B | ZCL_CVT_ALL_ROWS, nullptr);
  const DWORD words[] = {s.ufBarType,   s.uBarWidth, s.uBarLength,        s.uBarHeight, s.bBarRatio ? 16u : 0u,
                         0,             0,           s.uBarPerPage,       s.uBarPerLine, qualifiers,
                         s.ufBarQuality, static_cast<DWORD>(s.bBarEnable), s.ufBarPatchReturn, s.ufBarAngle, 0,
                         density,       static_cast<DWORD>(s.bBarLearn)};
  static_assert(std::size(words) == 17);
  // The list's order is the block's layout, so the constant zeros hold places: ufBarQuality, at
  // index 10, lands at offset 68. The 17 words end at byte 82 of the 88-byte block.
  for (size_t i = 0; i < std::size(words); ++i) put16(block, 48 + 2 * i, words[i]);
  return ZERR_OK;
}

ZERR fill_deskew(ZVSession& s, BYTE* block) {
  // Bytes 48 to 55 are not set here and keep what the image holds.
  put16(block, 56, 2);
  put16(block, 58, s.bSkewDetection);
  put16(block, 60, s.bSkewEnable);
  put16(block, 62, skew_slope(s.uSkewMinAngle));
  put16(block, 64, skew_slope(s.uSkewMaxAngle));
  return ZERR_OK;
}

ZERR fill_decompression(ZVSession& s, BYTE* block) {
  Window front;
  // The block still holds the image here, so without a picking rectangle its unit flag survives
  // the rewrite of offset 56 below.
  front.pixels = get16(block, 56) != 0;
  if (s.bPickRectEnabled) {
    if (ZERR status = decompress_window(s.PickingRect, &front)) return status;
  }
  Window back = front;
  if (s.bBacksideEnable) {
    // With back side settings on, the front's rectangle must not carry over: a back without its
    // own rectangle gets zeros and keeps only the front's unit flag.
    back = Window{};
    back.pixels = front.pixels;
    if (s.bPickRectEnableBack) {
      if (ZERR status = decompress_window(s.PickingRectBack, &back)) return status;
    }
  }
  put_window(block, 48, front);
  put16(block, 56, front.pixels ? 1 : 0);
  put_window(block, 58, back);
  put16(block, 66, back.pixels ? 1 : 0);
  return ZERR_OK;
}

ZERR fill_patch(ZVSession& s, const ZVBoard& board, BYTE* block) {
  // Where the trigger capability is set, the board holding the scanner reservation gets 0 in place
  // of bPatchEnable; a board without the reservation keeps the setting.
  const bool triggered = capability(s, ZVS_bPatchTrigger) != 0 && board.bScanResv;
  put16(block, 48, triggered ? 0 : s.bPatchEnable);
  put16(block, 50, s.uPatchXOffset);
  return ZERR_OK;
}

// ---- The scan block ----

WORD page_width(const ZVSession& s) { return get16(s.sDim, 0); }
WORD page_height(const ZVSession& s) { return get16(s.sDim, 2); }

// A picking rectangle in pixels at the scan resolution, limited to the
// page on boards that do not limit it themselves.
ZERR scan_window(ZVSession& s, const ZVBoard& board, const BYTE* bytes, Window* w) {
  ZRQUnitRect r = unit_rect(bytes);
  // A resolution code of 0 counts as 100 dpi, so the conversion to pixels has a value to work
  // with.
  DWORD dpi = s.srGet.modes.dpi == 0 ? 100 : static_cast<DWORD>(ZRQAcbDpiToInt(s.srGet.modes.dpi));
  if (r.unit != 4) {
    if (ZERR status = ZRQMakeUnitClip(&r, dpi, dpi, 4, &r)) return status;
  }
  const LONG c[4] = {r.c1, r.c2, r.c3, r.c4};
  for (int i = 0; i < 4; ++i) w->v[i] = c[i] < 0 ? 0 : std::min<DWORD>(static_cast<DWORD>(c[i]), 0xFFFF);
  if (!attribute_board(board)) {
    const DWORD width = page_width(s), height = page_height(s);
    // The width is limited by v[1] and the height by v[0]. On a page 1700 wide with v[1] at 200, a
    // width of 1600 becomes 1500; a start at or past the edge gives 0.
    w->v[2] = std::min(w->v[2], width > w->v[1] ? width - w->v[1] : 0);
    w->v[3] = std::min(w->v[3], height > w->v[0] ? height - w->v[0] : 0);
  }
  w->set = true;
  return ZERR_OK;
}

// Bytes of board memory a page of the window (or the whole page) takes.
uint64_t window_bytes(const ZVSession& s, const Window& w) {
  // A zero extent, as in a window that is off, stands for the full page dimension.
  const uint64_t width = w.v[2] != 0 ? w.v[2] : page_width(s);
  const uint64_t height = w.v[3] != 0 ? w.v[3] : page_height(s);
  // At one bit a pixel, lines are rounded up to 4 bytes and the height to 32 lines: 1700 by 2200
  // takes 216 * 2208 = 476928 bytes. The 64-bit result lets fill_scan see a size above 32 bits.
  return (width + 31) / 32 * 4 * ((height + 31) / 32) * 32;
}

ZERR fill_scan(ZVSession& s, int n, LONG pages, BYTE* block) {
  const ZVBoard& board = s.board[n];
  // For type 10 a timeout of 1 to 19 is raised to 20 in the session itself, so it stays raised; 0
  // is left alone.
  if (s.srGet.type == 10 && s.wScanTimeout != 0 && s.wScanTimeout < 20) s.wScanTimeout = 20;
  const bool raw = s.srGet.modes.data_type == 0;
  Window front, back;
  if (s.bPickRectEnabled && raw) {
    if (ZERR status = scan_window(s, board, s.PickingRect, &front)) return status;
  }
  back = front;
  if (s.bBacksideEnable && raw) {
    back = Window{};
    if (s.bPickRectEnableBack) {
      if (ZERR status = scan_window(s, board, s.PickingRectBack, &back)) return status;
    }
  }
  const bool duplex = scanner_duplex(s);
  DWORD buffers = duplex ? 1 : 0;
  // With one of these mode bits set, no buffer count is worked out and the field stays 1 for
  // duplex, 0 otherwise.
  const bool fixedBuffers = (s.srGet.modes.dpi & 0x100) || (s.srGet.modes.size & 0x10000) ||
                            (s.srGet.modes.direction & 0x4);
  if (!fixedBuffers) {
    const uint64_t bytes = std::max(window_bytes(s, front), window_bytes(s, back));
    // page_buffers takes a 32-bit size, so a larger page is refused here before the cast could
    // shorten it.
    if (bytes > 0xFFFFFFFFu) return ZRQ_NO_ADAPTOR_MEMORY;
    if (ZERR status = page_buffers(s, n, duplex, static_cast<DWORD>(bytes), &buffers)) return status;
  }
  put32(block, 48, get32(board.task[kScan].image, kHeadSize));
  put16(block, 52, ZCLGetTickCount());
  // The field has 16 bits, so a count of -1 goes out as 65535.
  put16(block, 54, static_cast<DWORD>(pages));
  put16(block, 56, s.bScanPad);
  put16(block, 58, s.wScanTimeout * 10);
  put16(block, 60, buffers);
  put16(block, 62, static_cast<DWORD>(n));
  put16(block, 64, duplex ? 1 : 0);
  put16(block, 66, s.bAutoEAAnnotate);
  put_window(block, 68, front);
  put_window(block, 76, back);
  put32(block, 84, board.hScan[0]);
  put32(block, 88, board.hScan[1]);
  return ZERR_OK;
}

ZERR fill_part(ZVSession& s, int n, int type, LONG pages, BYTE* block) {
  switch (type) {
    case kScan: return fill_scan(s, n, pages, block);
    case kRotate: return fill_rotation(s, block);
    case kCompress: return fill_compression(s, s.board[n], block);
    case kBarcode: return fill_barcode(s, block);
    case kDeskew: return fill_deskew(s, block);
    case kDecompress: return fill_decompression(s, block);
    case kPatch: return fill_patch(s, s.board[n], block);
    default: return ZERR_OK;  // scaling: the head only
  }
}

// The patch code block is written whole, its head and first words converted.
constexpr DWORD kPatchConverted = 60;

ZERR write_task(ZVSession& s, int n, int type, LONG pages) {
  const ZVTaskRecord& task = s.board[n].task[type];
  // A closed task is passed over as a success, but an open one without a block address is an
  // error, since there is nowhere to write.
  if (!task.bOpen) return ZERR_OK;
  if (task.blockAddress == 0) return ZERR_BAD_POINTER;
  BYTE block[kTaskBlockMax] = {};
  if (ZERR status = fill_block(s, n, type, pages, block)) return status;
  const TaskKind& kind = kTaskKinds[type];
  static_assert(kPatchConverted == 40 + 4 + 4 + 8 + 4);
  return write_block(s.board[n], task.blockAddress, block, kind.blockSize, kind.swapFormat);
}

// Types 5, 6 and 7 are left out: their table rows have block size 0 and no setting ids.
constexpr int kUpdateOrder[] = {kScan, kRotate, kCompress, kScale, kBarcode, kDeskew, kDecompress, kPatch};
static_assert(std::size(kUpdateOrder) == 8);

}  // namespace

ZERR fill_block(ZVSession& s, int n, int type, LONG pages, BYTE* block) {
  const TaskKind& kind = kTaskKinds[type];
  // Starting from the image keeps the link handles, the link blocks and any byte the filler does
  // not set.
  std::memcpy(block, s.board[n].task[type].image, kind.blockSize);
  if (ZERR status = fill_part(s, n, type, pages, block)) return status;
  // Read after the filler has run, so a block size changed during the fill is the one written.
  put16(block, kBlockType, setting(s, kind.blockTypeId));
  put32(block, kBlockSizeAt, setting(s, kind.blockSizeId));
  return ZERR_OK;
}

ZERR update(ZVSession& s, LONG pages) {
  if (!s.bHardware) return ZERR_OK;
  for (int n = 0; n < board_count(s); ++n) {
    for (int type : kUpdateOrder) {
      if (capability(s, kTaskKinds[type].enableId) == 0) continue;
      if (type == kScan && !s.board[n].bScanResv) continue;
      if (ZERR status = write_task(s, n, type, pages)) return status;
    }
  }
  return ZERR_OK;
}

}  // namespace zrq::tasks
