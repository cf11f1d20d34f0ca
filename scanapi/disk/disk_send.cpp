// A disk job's page to the board, block by block.

#include "disk_send.h"

#include <algorithm>
#include <vector>

#include "binding/acb_binding.h"
#include "tasks/board_tasks.h"
#include "binding/command_blocks.h"
#include "filterhub.h"
#include "zcl/system.h"
#include "zrq/disk_jobs.h"
#include "zrq/tasks.h"

namespace zrq::disk {
namespace {

using tasks::get16;
using tasks::get32;
using tasks::put16;
using tasks::put32;

// Image attributes the page record is made of.
enum Attribute : DWORD {
  kWidth = 10,
  kHeight = 11,
  kXDpi = 15,
  kYDpi = 16,
  kSamplesPerPixel = 25,
  kBitsPerSample = 26,
  kFormatFlags = 144,
  kBoardFormat = 190,
  kInverted = 225,
};

// Offsets of the page-data record.
enum RecordField : size_t {
  kDataBytes = 0,
  kDataAddress = 4,
  kStoredPixels = 8,
  kRecordWidth = 10,
  kRecordHeight = 12,
  kLinesBefore = 16,
  kWidthAgain = 20,
  kLinesHere = 22,
  kFormatCode = 24,
  kBlockKind = 26,
  kReferences = 28,
  kTicks = 30,
  kXResolution = 36,
  kYResolution = 38,
  kFlag1 = 40,
  kFlag2 = 42,
  kNotInverted = 44,
  kBits = 48,
  kSamples = 50,
  kAnnotationAddress = 64,
};

DWORD attribute(ImageDesc image, DWORD id) {
  ZERR status = ZERR_OK;
  return GetImageAttr(image, id, &status);
}

// What every block of one page shares.
struct Page {
  BYTE record[kPageRecordSize] = {};
  bool raw = true;
  DWORD pitch = 1;       // bytes per stored line; 1 for coded data
  DWORD chunkBytes = 0;  // bytes asked of the image per block
  DWORD mode = 8;        // the transfer's mode word
};

// The transfer mode: raw data takes format flags 0x1 and 0x2, coded data
// 0x4 and 0x8.
DWORD transfer_mode(bool raw, DWORD flags) {
  const DWORD first = raw ? 0x1 : 0x4, second = raw ? 0x2 : 0x8;
  DWORD mode = (flags & first) != 0 ? 9 : 8;
  if ((flags & second) != 0) mode += 2;
  return mode;
}

ZERR describe(const ZVSession& s, ImageDesc image, Page* page) {
  const DWORD width = attribute(image, kWidth), height = attribute(image, kHeight);
  // The record holds both in 16 bits; nothing wider reaches the line
  // arithmetic below.
  if (height == 0 || width == 0 || height > 0xFFFF || width > 0xFFFF) return ZRQ_BAD_SIZE;
  const DWORD format = attribute(image, kBoardFormat), flags = attribute(image, kFormatFlags);
  page->raw = format == 0;
  const DWORD multiple = s.board[0].modelCode == 11 || s.board[0].modelCode == 12 ? 32 : 16;
  DWORD pixels = (width + 7) / 8 * 8;
  if (page->raw) pixels = (pixels + multiple - 1) / multiple * multiple;
  // A line rounded up to whole bytes or words may outgrow the 16-bit field
  // even though the width fits it.
  if (pixels > 0xFFFF) return ZRQ_BAD_SIZE;
  BYTE* r = page->record;
  put16(r, kStoredPixels, pixels);
  put16(r, kRecordWidth, width);
  put16(r, kRecordHeight, height);
  put16(r, kWidthAgain, width);
  put16(r, kFormatCode, format);
  put16(r, kBlockKind, kFirstBlock);
  put16(r, kReferences, 1);
  put16(r, kTicks, ZCLGetTickCount());
  put16(r, kXResolution, attribute(image, kXDpi));
  put16(r, kYResolution, attribute(image, kYDpi));
  if (!page->raw) {
    put16(r, kFlag1, (flags & 0x1) != 0);
    put16(r, kFlag2, (flags & 0x2) != 0);
  }
  put16(r, kNotInverted, attribute(image, kInverted) == 0);
  put16(r, kBits, attribute(image, kBitsPerSample));
  put16(r, kSamples, attribute(image, kSamplesPerPixel));
  page->mode = transfer_mode(page->raw, flags);
  page->pitch = page->raw ? pixels / 8 : 1;
  // A block holds whole multiples of 32 lines, and always at least a line.
  const DWORD lines = std::max<DWORD>(kBlockBytes / page->pitch / kLineMultiple * kLineMultiple, 1);
  page->chunkBytes = page->raw ? lines * page->pitch : kBlockBytes;
  return ZERR_OK;
}

// The annotation record, filled in, in board order on the board.
ZERR place_annotation(ZVSession& s, ZVAnnotationRecord* annotation, DWORD* address) {
  *address = 0;
  ZVBoard& board = s.board[0];
  if (annotation == nullptr || !board.bFontLoaded) return ZERR_OK;
  annotation->fontRegistration = board.fontRegistration;
  annotation->direction = static_cast<WORD>(s.uAnnotDirection);
  annotation->rasterOp = static_cast<BYTE>(s.uAnnotROP);
  DWORD at = 0;
  if (ZERR status = tasks::xlate(acb::AcbPcbAllocMem(board.hdl, &at, sizeof *annotation))) return status;
  if (at == 0) return ZRQ_NO_ADAPTOR_MEMORY;
  tasks::to_board(board, reinterpret_cast<BYTE*>(annotation), kAnnotationFormat);
  if (ZERR status = tasks::xlate(acb::AcbDynWriteNByte(board.hdl, annotation, at, sizeof *annotation))) {
    acb::AcbPcbReleaseMem(board.hdl, at);
    return status;
  }
  *address = at;
  return ZERR_OK;
}

// Board memory of a block that is not the board's yet.
struct Held {
  DWORD board;
  DWORD data = 0;
  DWORD record = 0;
  ~Held() {
    if (data != 0) acb::AcbPcbReleaseMem(board, data);
    if (record != 0) acb::AcbPcbReleaseMem(board, record);
  }
  ZERR take(DWORD* address, DWORD size) {
    if (ZERR status = tasks::xlate(acb::AcbPcbAllocMem(board, address, size))) return status;
    return *address == 0 ? ZRQ_NO_ADAPTOR_MEMORY : ZERR_OK;
  }
};

// One block: its data and record on the board, announced to the
// decompression task.
ZERR send_block(ZVSession& s, Page& page, const BYTE* data, DWORD bytes, bool last) {
  ZVBoard& board = s.board[0];
  BYTE* r = page.record;
  const DWORD rows = page.raw ? bytes / page.pitch : bytes;
  if (page.raw) put16(r, kLinesHere, rows);
  put32(r, kDataBytes, rows * page.pitch);
  Held held{board.hdl};
  if (bytes != 0) {
    if (ZERR status = held.take(&held.data, bytes)) return status;
    // Coded bytes go as one row: the same bytes as rows of one byte each.
    const DWORD width = page.raw ? page.pitch : bytes;
    const DWORD count = page.raw ? rows : 1;
    if (ZERR status = tasks::xlate(acb::AcbDynWriteImage(board.hdl, data, held.data, width, count, width, width,
                                                          page.mode))) {
      return status;
    }
  }
  put32(r, kDataAddress, held.data);
  WORD kind = last ? kLastBlock : get16(r, kBlockKind);
  if (s.bDiskJobFirstBlock) {
    kind |= kFirstOfJob;
    s.bDiskJobFirstBlock = FALSE;
  }
  put16(r, kBlockKind, kind);
  if (ZERR status = held.take(&held.record, kPageRecordSize)) return status;
  if (ZERR status = tasks::write_block(board, held.record, r, kPageRecordSize, kRecordFormat)) return status;
  const ZVTaskRecord& decompress = board.task[tasks::kDecompress];
  tasks::Message message;
  message.code = tasks::kStart;
  message.first = decompress.blockAddress;
  message.second = held.record;
  if (ZERR status = tasks::send_message(board, decompress.handle, message)) return status;
  held.data = held.record = 0;  // the board's from now on
  put16(r, kBlockKind, kLaterBlock);
  if (page.raw) put16(r, kLinesBefore, get16(r, kLinesBefore) + rows);
  return ZERR_OK;
}

// A retrieve's status: the end of the image or of the file ends the page.
bool ends_page(ZERR status, DWORD read) {
  return status == ZERR_END_OF_FILE || status == ZERR_END_OF_IMAGE || (status == ZERR_OK && read == 0);
}

}  // namespace

ZERR send_page(ZVSession& s, ImageDesc image, ZVAnnotationRecord* annotation) {
  Page page;
  if (ZERR status = describe(s, image, &page)) return status;
  DWORD annotationAddress = 0;
  if (ZERR status = place_annotation(s, annotation, &annotationAddress)) return status;
  put32(page.record, kAnnotationAddress, annotationAddress);
  std::vector<BYTE> buffer(std::max(kBlockBytes, page.chunkBytes));
  LONG first = 0, second = 0;
  if (ZERR status = ImageDataSeek(image, &first, &second, page.raw, page.raw ? page.pitch : 1)) return status;
  for (bool last = false; !last;) {
    DWORD read = 0;
    const ZERR status = ImageDataRetrieve(image, buffer.data(), page.chunkBytes, &read);
    last = ends_page(status, read);
    if (status != ZERR_OK && !last) return status;
    read = std::min(read, page.chunkBytes);
    if (page.raw) read -= read % page.pitch;  // whole lines only
    if (ZERR sent = send_block(s, page, buffer.data(), read, last)) return sent;
  }
  return ZERR_OK;
}

}  // namespace zrq::disk
