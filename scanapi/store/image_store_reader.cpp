// The block reader of the image store: one message of a page-output task,
// the page-data record it names with its lists, and the block's data.

#include "binding/acb_binding.h"
#include "tasks/board_tasks.h"
#include "image_store.h"
#include "zrq/image_store.h"
#include "zcl/memory.h"

namespace zrq::store {
namespace {

using tasks::get16;
using tasks::get32;

constexpr size_t kDataAddress = 4;
constexpr size_t kDataFormat = 24;
constexpr size_t kBlockKind = 26;
constexpr WORD kLastBlock = 0x203;
constexpr DWORD kBufferSlack = 0x4000;

ZERR grow_buffer(ZVPageSlot& slot, DWORD size) {
  if (slot.imageBuffer != nullptr && slot.imageBufferSize >= size) return ZERR_OK;
  if (slot.imageBuffer != nullptr) ZCLFree(slot.imageBuffer);
  slot.imageBuffer = nullptr;
  slot.imageBufferSize = 0;
  ZERR status = ZERR_OK;
  slot.imageBuffer = static_cast<BYTE*>(ZCLAlloc(size + kBufferSlack, 0, &status));
  if (slot.imageBuffer == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  slot.imageBufferSize = size + kBufferSlack;
  return ZERR_OK;
}

// Sixteen-bit samples come in the board's byte order.
void swap_words(BYTE* data, DWORD size) {
  for (DWORD i = 0; i + 1 < size; i += 2) std::swap(data[i], data[i + 1]);
}

ZERR read_data(const ZVBoard& board, ZVPageSlot& slot) {
  const DWORD size = block_data_bytes(slot.record);
  const DWORD address = get32(slot.record, kDataAddress);
  if (size == 0) return ZERR_OK;
  if (size > kMaxBlockBytes) return ZERR_BAD_VALUE;
  if (ZERR status = grow_buffer(slot, size)) return status;
  if (ZERR status = tasks::xlate(acb::AcbDynQReadNByte(board.hdl, address, slot.imageBuffer, size, 0))) return status;
  const WORD format = get16(slot.record, kDataFormat);
  if (format == 11 || (format == 10 && board.bSwap)) swap_words(slot.imageBuffer, size);
  return ZERR_OK;
}

}  // namespace

ZERR read_block(ZVSession& s, int kind, BOOL* complete) {
  if (kind != 5 && kind != 6) return ZERR_BAD_ID;
  if (complete == nullptr) return ZERR_BAD_PARAM;
  if (!s.bBoardOpen) return -110;
  ZVPageSlot& slot = s.pages[kind == 5 ? 0 : 1];
  const ZVBoard& board = s.board[slot.board == 1 && s.bDualBoardJob ? 1 : 0];
  const int type = kind == 5 ? tasks::kOutput5 : tasks::kOutput6;
  tasks::Message m;
  if (ZERR status = tasks::take_message(board, board.task[type].handle, &m)) return status;
  // A message without a block is a status; one that says nothing is as good
  // as no message.
  if (m.code != tasks::kStart) return m.second != 0 ? tasks::xlate(m.second) : ZRQ_NO_MESSAGE;
  if (m.second == 0) return ZRQ_NO_MESSAGE;
  if (ZERR status = tasks::read_record(board, m.second, slot.record)) return status;
  ZERR status = kind == 5 ? tasks::copy_record_lists(s, board, slot) : ZERR_OK;
  if (status == ZERR_OK) status = read_data(board, slot);
  // The record goes back to the board whatever became of its lists or data:
  // a record kept is board memory lost for good.
  const ZERR released = tasks::release_record(board, m.second, slot.record);
  if (status != ZERR_OK) return status;
  if (released != ZERR_OK) return released;
  if (get16(slot.record, kBlockKind) == kLastBlock) {
    *complete = TRUE;
    if (tasks::capability(s, ZVS_bDuplex) != 0 && s.bDuplex) slot.board ^= 1;
  }
  return ZERR_OK;
}

}  // namespace zrq::store
