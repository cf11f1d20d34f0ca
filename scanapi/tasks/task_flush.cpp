// Draining the task queues of the job's boards: messages left from an
// earlier job are taken and whatever board memory they name is given back.

#include "binding/acb_binding.h"
#include "board_tasks.h"
#include "binding/command_blocks.h"

namespace zrq::tasks {
namespace {

// A queue is drained until it is empty or a take fails; only the queues of
// open tasks are asked.
constexpr int kDrainLimit = 100000;

bool has_queue(const ZVTaskRecord& task) { return task.bOpen && task.handle != 0; }

void drain_scan_queue(const ZVBoard& board) {
  if (!has_queue(board.task[kScan])) return;
  Message m;
  for (int i = 0; i < kDrainLimit && take_message(board, board.task[kScan].handle, &m) == ZERR_OK; ++i) {
  }
}

ZERR take_page(ZVSession& s, const ZVBoard& board, int type, const Message& m) {
  if (m.code != kStart || m.second == 0) return ZERR_OK;
  ZVPageSlot& slot = s.pages[type == kOutput5 ? 0 : 1];
  if (ZERR status = read_record(board, m.second, slot.record)) return status;
  if (type == kOutput5) {
    if (ZERR status = copy_record_lists(s, board, slot)) return status;
  }
  return release_record(board, m.second, slot.record);
}

void drain_output(ZVSession& s, const ZVBoard& board, int type) {
  if (!has_queue(board.task[type])) return;
  Message m;
  for (int i = 0; i < kDrainLimit && take_message(board, board.task[type].handle, &m) == ZERR_OK; ++i) {
    if (take_page(s, board, type, m) != ZERR_OK) return;
  }
}

// Page requests handed back: their annotation and endorser blocks.
void drain_page_queue(const ZVBoard& board) {
  if (board.hPageQueue == 0) return;
  Message m;
  for (int i = 0; i < kDrainLimit && take_message(board, board.hPageQueue, &m) == ZERR_OK; ++i) {
    if (m.code != kStart) continue;
    if (m.first != 0) acb::AcbPcbReleaseMem(board.hdl, m.first);
    if (m.second != 0) acb::AcbPcbReleaseMem(board.hdl, m.second);
  }
}

}  // namespace

ZERR flush(ZVSession& s) {
  if (!s.bHardware) return ZERR_OK;
  const int boards = s.bDualBoardJob ? 2 : 1;
  for (int n = 0; n < boards; ++n) {
    const ZVBoard& board = s.board[n];
    drain_scan_queue(board);
    drain_output(s, board, kOutput5);
    drain_output(s, board, kOutput6);
    drain_page_queue(board);
  }
  return ZERR_OK;
}

}  // namespace zrq::tasks
