// The page-output task's messages: a page record with its piece of page
// data taken into the reader's buffers, the record given back to the board.

#include <cstring>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "pages/image_store.h"
#include "pipeline/host_bytes.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"
#include "zcl/bits.h"
#include "zcl/memory.h"

namespace trn {
namespace {

namespace acb = zrq::acb;

// Counting d as 4 bytes, w as 2 and b as 1, the fields add up to 229, which is kRecordBytes; the
// two must change together.
constexpr char kRecordFormat[] = "2d4w4w4wd10w3d2w2d125b6d";
constexpr DWORD kRecordBytes = 229;
constexpr DWORD kSlack = 16384;
// A piece larger than this is taken as a damaged record.
constexpr DWORD kMostPieceBytes = 128u << 20;
constexpr WORD kLastPiece = 0x0203;
constexpr ZERR kBadRecord = -95;
constexpr ZERR kTooLarge = -26;

ZERR xlate(AcbStatus status) { return status_xlate(status, 0); }

// A buffer that is already big enough is kept, so its size only grows: a first piece of 100000
// bytes allocates 116384, and a later piece up to that size reuses it. Old contents are not
// carried over.
ZERR make_room(TrnPageReader& reader, DWORD count) {
  if (reader.data != nullptr && reader.dataSize >= count) return ZERR_OK;
  if (count > kMostPieceBytes) return kTooLarge;
  if (reader.data != nullptr) ZCLFree(reader.data);
  // Pointer and size are cleared before the allocation, so a failed one leaves an empty reader and
  // not a freed pointer.
  reader.data = nullptr;
  reader.dataSize = 0;
  ZERR status = ZERR_OK;
  auto* data = static_cast<BYTE*>(ZCLAlloc(count + kSlack, ZCL_ALLOC_ZEROINIT, &status));
  if (data == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  reader.data = data;
  reader.dataSize = count + kSlack;
  return ZERR_OK;
}

ZERR read_data(TrnInstance& self, TrnPageReader& reader, const BYTE* record, DWORD mode) {
  const DWORD count = get32(record, 0), address = get32(record, 4);
  if (count == 0 || address == 0) return ZERR_OK;
  if (ZERR status = make_room(reader, count)) return status;
  const DWORD board = static_cast<DWORD>(self.board.number);
  if (ZERR status = xlate(acb::AcbDynQReadNByte(board, address, reader.data, count, mode))) return status;
  const WORD format = get16(record, 24);
  // Format 11 is swapped on any board, format 10 only where the board type is not 0. The count is
  // in 16-bit words, rounded up: 5 bytes give 3 words.
  if (format == 11 || (format == 10 && self.wBoardType != 0)) ZCLSwapW(reader.data, (count + 1) / 2);
  return ZERR_OK;
}

// Drops one reference to the record. A count of 2 is written back to the board as 1; a count of 1
// or 0 releases the record's board memory and then its data's.
ZERR give_back(TrnInstance& self, BYTE* record, DWORD address) {
  const DWORD board = static_cast<DWORD>(self.board.number);
  WORD references = get16(record, 28);
  if (references > 0) --references;
  put16(record, 28, references);
  if (references > 0) {
    // The check and the write work on a copy, because read_page_record still reads the caller's
    // record afterwards.
    BYTE copy[kRecordBytes];
    std::memcpy(copy, record, kRecordBytes);
    if (ZERR status = check_board_status(copy, kRecordFormat)) return status;
    return xlate(acb::AcbDynWriteNByte(board, copy, address, kRecordBytes));
  }
  if (ZERR status = xlate(acb::AcbPcbReleaseMem(board, address))) return status;
  const DWORD data = get32(record, 4);
  return data != 0 ? xlate(acb::AcbPcbReleaseMem(board, data)) : ZERR_OK;
}

}  // namespace

ZERR read_page_record(TrnInstance& self, int type, DWORD mode, BOOL* last) {
  if (type != kTypeOutput && type != kTypeOutputSecond) return ZERR_BAD_ID;
  if (last == nullptr) return ZERR_BAD_PARAM;
  if (!self.bBoardOpen) return kNotOpen;
  *last = FALSE;
  const int index = type - kTypeOutput;
  TrnPageReader& reader = self.readers[index];
  BYTE* record = self.pageRecords[index];
  // The buffers exist only while the connection is open; connection_open allocates them.
  if (record == nullptr) return -108;
  TaskMessage m{};
  if (ZERR status = take_message(self, self.board.slots[type].handle, &m)) return status;
  // In a start message the second value is the record's board address; in others it is taken as a
  // status.
  if (m.word != kMsgStart) return status_xlate(m.second, 0);
  if (m.second == 0) return ZERR_OK;
  const DWORD board = static_cast<DWORD>(self.board.number);
  if (ZERR status = xlate(acb::AcbDynReadNByte(board, m.second, record, kRecordBytes))) return status;
  if (ZERR status = check_board_status(record, kRecordFormat)) return status;
  // The record goes back to the board whatever its piece gave.
  const ZERR status = get16(record, 12) == 0 ? kBadRecord : read_data(self, reader, record, mode);
  const ZERR back = give_back(self, record, m.second);
  // A failed read outranks a failed give-back, and either one leaves *last FALSE and the side
  // unchanged.
  if (status != ZERR_OK) return status;
  if (back != ZERR_OK) return back;
  if (get16(record, 26) == kLastPiece) {
    *last = TRUE;
    if (self.capDuplex != 0 && self.bDuplex) reader.side = !reader.side;
  }
  return ZERR_OK;
}

}  // namespace trn
