// Opening and closing the board tasks: each task's board object, its
// parameter block and its version; on a software source only the records.

#include "binding/acb_binding.h"
#include "board_tasks.h"
#include "session/brx_module.h"
#include "binding/command_blocks.h"
#include "zcl/exception.h"
#include "zrq/tasks.h"

namespace zrq::tasks {
namespace {

// Opens and closes the board tasks and keeps their records in the session. With hardware, a task
// is opened on each board in use, given a block of board memory and asked for its version; a
// nonzero version marks it open, while the two output tasks go by the open status alone. Without
// hardware only the first board's records are filled. Linking relies on these records, since link
// and unlink refuse a type whose record on the first board is not open. The exported functions at
// the end reach this code through with_session.
constexpr DWORD kVersionWait = 8;  // the wait code of ten seconds

bool output_task(int type) { return type == kOutput5 || type == kOutput6; }

// The task's version: the query goes to the task with the board's reply
// queue (named by both its first and its second value, so that a task
// answers whichever it reads); when no answer arrives there, any message
// the task holds is taken.
WORD query_version(const ZVBoard& board, DWORD handle) {
  Message query{kVersionQuery, kVersionQuerySub, board.hReplyQueue, board.hReplyQueue, 0};
  send_message(board, handle, query);
  BYTE answer[kMessageSize] = {};
  if (acb::AcbPcbWaitMessage(board.hdl, answer, board.hReplyQueue, kVersionWait) != 0) {
    if (acb::AcbPcbGetMessage(board.hdl, answer, handle) != 0) return 0;
  }
  // The conversion must come before the read: the version is taken from the first two bytes of the
  // message's third value, at offset 12.
  to_board(board, answer, kMessageFormat);
  return get16(answer, 12);
}

// Records the version and derives the enable from it, as value and as capability alike: version 5
// stores 5 and enables with 1, version 0 disables.
void set_enable(ZVSession& s, const TaskKind& kind, DWORD version) {
  const DWORD on = version != 0 ? 1 : 0;
  set_setting(s, kind.versionId, version);
  set_setting(s, kind.enableId, on);
  set_capability(s, kind.enableId, on);
}

ZERR open_on_board(ZVSession& s, int n, int type) {
  ZVBoard& board = s.board[n];
  ZVTaskRecord& task = board.task[type];
  const TaskKind& kind = kTaskKinds[type];
  // Starting from a fresh record drops the handle, block address and link image of an earlier
  // open.
  task = ZVTaskRecord{};
  // Output tasks get no parameter block and are not asked for a version, so the status of the open
  // decides their flags.
  if (output_task(type)) {
    task.bOpen = task.bActive = TRUE;
    ZERR status = xlate(acb::AcbPcbTaskOpen(board.hdl, &task.handle, kind.object));
    if (status != ZERR_OK) task.bOpen = task.bActive = FALSE;
    return status;
  }
  xlate(acb::AcbPcbTaskOpen(board.hdl, &task.handle, kind.object));
  ZERR status = xlate(acb::AcbPcbAllocMem(board.hdl, &task.blockAddress, kind.blockSize));
  // The scan task also needs the page queue. Its handle goes into the task's image at kHeadSize,
  // and flush later drains the same queue through board.hPageQueue.
  if (type == kScan) {
    status = xlate(acb::AcbPcbTaskOpen(board.hdl, &board.hPageQueue, kPageQueueObject));
    put32(task.image, kHeadSize, board.hPageQueue);
  }
  const WORD version = query_version(board, task.handle);
  task.wVersion = version;
  task.bOpen = task.bActive = version != 0 ? TRUE : FALSE;
  // The session holds one set of version and enable settings for both boards, so the first board's
  // answer fills it and a second board does not overwrite it.
  if (n == 0) set_enable(s, kind, version);
  return status;
}

void open_in_software(ZVSession& s, int type) {
  ZVBoard& board = s.board[0];
  ZVTaskRecord& task = board.task[type];
  const TaskKind& kind = kTaskKinds[type];
  task = ZVTaskRecord{};
  task.handle = kind.object;
  task.blockAddress = 0;
  // The record counts as open although no board is involved, so link and unlink accept the type;
  // without hardware they then return ZERR_OK and change nothing.
  task.bOpen = TRUE;
  task.wVersion = 0;
  task.bActive = (type == kBarcode || type == kDeskew || type == kPatch) ? FALSE : TRUE;
  // A kind whose enableId is 0 has no version or enable setting to clear.
  if (kind.enableId != 0) {
    set_setting(s, kind.versionId, 0);
    set_setting(s, kind.enableId, 0);
    set_capability(s, kind.enableId, 0);
  }
  if (type == kScan) {
    board.hPageQueue = kPageQueueObject;
    put32(task.image, kHeadSize, board.hPageQueue);
  }
  // Annotation depends on a patch task on a board, so without one both the setting and its
  // capability are turned off.
  if (type == kPatch) {
    s.bAnnotEnable = FALSE;
    set_capability(s, ZVS_bAnnotEnable, 0);
  }
}

// The annotation can go on the board with a patch task, unless the
// scanner offers a data type of its own.
void annotation_capability(ZVSession& s) {
  DWORD able = 1;
  // With a reserved scanner, a data type capability of 4 gives 0 here and one of 0 gives 1; a
  // capability that can't be read counts as 0 too.
  if (s.board[0].bScanResv) able = capability(s, ZVS_srGet_modes_data_type) == 0 ? 1 : 0;
  set_capability(s, ZVS_bAnnotEnable, able);
}

}  // namespace

ZERR open_task(ZVSession& s, int type) {
  if (type < 0 || type >= kTaskTypes) return ZERR_BAD_ID;
  if (type == kUnused) return ZERR_OK;
  if (!s.bHardware) {
    open_in_software(s, type);
    return ZERR_OK;
  }
  ZERR result = ZERR_OK;
  for (int n = 0; n < board_count(s); ++n) {
    ZERR status = open_on_board(s, n, type);
    // The remaining boards are still opened after a failure, and the first failing status is the
    // one returned.
    if (result == ZERR_OK) result = status;
  }
  if (type == kPatch) annotation_capability(s);
  return result;
}

ZERR close_task(ZVSession& s, int type) {
  if (type < 0 || type >= kTaskTypes) return ZERR_BAD_ID;
  if (!s.bHardware) return ZERR_OK;
  ZERR result = ZERR_OK;
  for (int n = 0; n < board_count(s); ++n) {
    ZVTaskRecord& task = s.board[n].task[type];
    if (!task.bOpen) continue;
    if (task.blockAddress != 0) {
      result = xlate(acb::AcbPcbReleaseMem(s.board[n].hdl, task.blockAddress));
      // Clearing the address keeps a later close from releasing the same block twice.
      task.blockAddress = 0;
    }
    task.bOpen = FALSE;
  }
  return result;
}

// Only the flags are cleared, with no board call: close_task then passes over these types and link
// refuses them until they are opened again.
ZERR init(ZVSession& s) {
  for (ZVBoard& board : s.board) {
    for (int type : {kScan, kRotate, kCompress, kScale, kBarcode, kDeskew, kDecompress}) {
      board.task[type].bOpen = board.task[type].bActive = FALSE;
    }
  }
  return ZERR_OK;
}

ZERR open_all(ZVSession& s) {
  for (int type = 0; type < kTaskTypes; ++type) {
    // A type that fails to open doesn't stop the rest, and the caller still gets ZERR_OK; which
    // tasks are present shows in the records and the enable settings.
    if (open_task(s, type) != ZERR_OK) unlink(s, type);
  }
  if (brx::create(s.self, s) != ZERR_OK) brx::destroy(s.self);
  return ZERR_OK;
}

ZERR close_all(ZVSession& s) {
  ZERR result = ZERR_OK;
  for (int type = 0; type < kTaskTypes; ++type) {
    // Every type is closed even after a failure; a later success does not erase an earlier error,
    // but a later error replaces it.
    if (ZERR status = close_task(s, type)) result = status;
  }
  return result;
}

}  // namespace zrq::tasks

using namespace zrq::tasks;

ZRQAPI ZERR WINAPI ZVTasksInit(HANDLE session) { return with_session(session, init); }
ZRQAPI ZERR WINAPI ZVTasksOpen(HANDLE session) { return with_session(session, open_all); }
ZRQAPI ZERR WINAPI ZVTasksClose(HANDLE session) { return with_session(session, close_all); }
ZRQAPI ZERR WINAPI ZVTaskOpen(HANDLE session, DWORD type) {
  // The range is tested on the unsigned value before the cast. Type 11 becomes -1, which open_task
  // answers with ZERR_BAD_ID; the other exports taking a type do the same.
  return with_session(session, [&](ZVSession& s) { return open_task(s, type > 10 ? -1 : static_cast<int>(type)); });
}
ZRQAPI ZERR WINAPI ZVTaskClose(HANDLE session, DWORD type) {
  return with_session(session, [&](ZVSession& s) { return close_task(s, type > 10 ? -1 : static_cast<int>(type)); });
}
ZRQAPI ZERR WINAPI ZVTaskLink(HANDLE session, DWORD from, DWORD to) {
  return with_session(session, [&](ZVSession& s) {
    return link(s, from > 10 ? -1 : static_cast<int>(from), to > 10 ? -1 : static_cast<int>(to));
  });
}
ZRQAPI ZERR WINAPI ZVTaskUnlink(HANDLE session, DWORD type) {
  return with_session(session, [&](ZVSession& s) { return unlink(s, type > 10 ? -1 : static_cast<int>(type)); });
}
ZRQAPI ZERR WINAPI ZVTaskSetDefaultLinks(HANDLE session, BOOL diskSource, BOOL scaledSecondImage) {
  return with_session(session, [&](ZVSession& s) { return set_default_links(s, diskSource != 0, scaledSecondImage != 0); });
}
ZRQAPI ZERR WINAPI ZVTasksUpdate(HANDLE session, LONG pages) {
  return with_session(session, [&](ZVSession& s) { return update(s, pages); });
}
ZRQAPI ZERR WINAPI ZVTasksFlush(HANDLE session) { return with_session(session, flush); }
