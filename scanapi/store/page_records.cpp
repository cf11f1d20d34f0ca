// Page-data records on the board: reading one into a page slot with its
// barcode list and learn record, and giving it back.

#include <algorithm>

#include "binding/acb_binding.h"
#include "tasks/board_tasks.h"
#include "binding/command_blocks.h"
#include "zcl/memory.h"

namespace zrq::tasks {
namespace {

constexpr char kRecordFormat[] = "2d4w4w4wd10w3d2w2d125b6d";
constexpr char kListFormat[] = "2wd12w2d64b";
constexpr size_t kRefCount = 28;
constexpr size_t kDataAddress = 4;
constexpr size_t kListNext = 4;
// A list on the board that does not end is followed no further than this.
constexpr DWORD kListWalkLimit = 1024;

ZERR read_list_record(const ZVBoard& board, DWORD address, BYTE* out) {
  if (ZERR status = xlate(acb::AcbDynReadNByte(board.hdl, address, out, kPageListRecordSize))) return status;
  to_board(board, out, kListFormat);
  return xlate(acb::AcbPcbReleaseMem(board.hdl, address));
}

ZERR grow_list(ZVPageSlot& slot, DWORD count) {
  if (slot.listCapacity >= count) return ZERR_OK;
  ZERR status = ZERR_OK;
  auto* grown = static_cast<BYTE*>(ZCLAlloc(count * kPageListRecordSize, ZCL_ALLOC_ZEROINIT, &status));
  if (grown == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  if (slot.list != nullptr) ZCLFree(slot.list);
  slot.list = grown;
  slot.listCapacity = count;
  return ZERR_OK;
}

// The barcode results: at most the record's count are kept; records beyond
// it are read only to give their board memory back. The copies lie one
// after the other, so their next-address fields are cleared.
ZERR copy_list(const ZVBoard& board, ZVPageSlot& slot) {
  DWORD address = get32(slot.record, kPageRecordListAddress);
  slot.listCount = 0;
  if (address == 0) return ZERR_OK;
  const DWORD count = get16(slot.record, kPageRecordListCount);
  if (ZERR status = grow_list(slot, count)) return status;
  BYTE surplus[kPageListRecordSize];
  for (DWORD walked = 0; address != 0 && walked < kListWalkLimit; ++walked) {
    BYTE* copy = walked < count ? slot.list + walked * kPageListRecordSize : surplus;
    if (ZERR status = read_list_record(board, address, copy)) return status;
    address = get32(copy, kListNext);
    put32(copy, kListNext, 0);
    if (walked < count) slot.listCount = static_cast<WORD>(walked + 1);
  }
  return ZERR_OK;
}

ZERR copy_extra(const ZVBoard& board, ZVPageSlot& slot) {
  const DWORD address = get32(slot.record, kPageRecordExtraAddress);
  if (address == 0) return ZERR_OK;
  ZERR status = ZERR_OK;
  auto* extra = static_cast<BYTE*>(ZCLAlloc(kPageListRecordSize, ZCL_ALLOC_ZEROINIT, &status));
  if (extra == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  status = read_list_record(board, address, extra);
  if (status != ZERR_OK) {
    ZCLFree(extra);
    return status;
  }
  put32(extra, kListNext, 0);
  if (slot.extra != nullptr) ZCLFree(slot.extra);
  slot.extra = extra;
  return ZERR_OK;
}

}  // namespace

ZERR read_record(const ZVBoard& board, DWORD address, BYTE* record) {
  if (ZERR status = xlate(acb::AcbDynReadNByte(board.hdl, address, record, kPageRecordSize))) return status;
  to_board(board, record, kRecordFormat);
  return ZERR_OK;
}

ZERR copy_record_lists(ZVSession&, const ZVBoard& board, ZVPageSlot& slot) {
  if (ZERR status = copy_list(board, slot)) return status;
  return copy_extra(board, slot);
}

ZERR release_record(const ZVBoard& board, DWORD address, BYTE* record) {
  WORD references = get16(record, kRefCount);
  if (references > 0) --references;
  put16(record, kRefCount, references);
  if (references > 0) {
    BYTE copy[kPageRecordSize];
    std::memcpy(copy, record, sizeof copy);
    to_board(board, copy, kRecordFormat);
    return xlate(acb::AcbDynWriteNByte(board.hdl, copy, address, kPageRecordSize));
  }
  if (ZERR status = xlate(acb::AcbPcbReleaseMem(board.hdl, address))) return status;
  const DWORD data = get32(record, kDataAddress);
  if (data != 0) return xlate(acb::AcbPcbReleaseMem(board.hdl, data));
  return ZERR_OK;
}

}  // namespace zrq::tasks
