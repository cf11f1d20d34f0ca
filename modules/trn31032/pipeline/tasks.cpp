// The board tasks: their opening with a parameter block and a version
// query, their messages, links and blocks, and the emptying of their
// mailboxes.

#include <algorithm>
#include <cstring>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "pipeline/host_bytes.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"

namespace trn {
namespace {

namespace acb = zrq::acb;

constexpr char kMessageFormat[] = "2w3d";
// The counts add up to kRecordBytes: 8 + 8 + 8 + 8 + 4 + 20 + 12 + 4 + 8 + 125 + 24 = 229. The two
// must change together, because one record is read, converted and written back whole.
constexpr char kRecordFormat[] = "2d4w4w4wd10w3d2w2d125b6d";
constexpr DWORD kRecordBytes = 229;
constexpr DWORD kVersionWait = 8;
constexpr size_t kHeadLinks = 5;
// Lies past the link area of a block's image, whose five handles fill bytes 0 to 19 and five
// addresses bytes 20 to 39.
constexpr size_t kScanControlHandle = 48;
constexpr ZERR kNoSuchTask = -25;
constexpr ZERR kLinksFull = -114;
// A mailbox is emptied of at most this many messages.
constexpr int kMostMessages = 1024;

ZERR xlate(AcbStatus status) { return status_xlate(status, 0); }
DWORD board_of(const TrnInstance& self) { return static_cast<DWORD>(self.board.number); }
TrnTaskSlot& slot(TrnInstance& self, int type) { return self.board.slots[type]; }


void encode(const TaskMessage& m, BYTE* bytes) {
  put16(bytes, 0, m.word);
  put16(bytes, 2, m.sub);
  put32(bytes, 4, m.first);
  put32(bytes, 8, m.second);
  put32(bytes, 12, m.third);
}
TaskMessage decode(const BYTE* bytes) {
  return {get16(bytes, 0), get16(bytes, 2), get32(bytes, 4), get32(bytes, 8), get32(bytes, 12)};
}

// A version of 0 marks the task closed in the slot and disabled in the settings, which keeps its
// block out of send_task_blocks and its slot out of task_link.
void set_open(TrnInstance& self, int type, WORD version) {
  TrnTaskSlot& s = slot(self, type);
  s.version = version;
  s.open = s.active = version != 0;
  self.tasks[type].version = version;
  self.tasks[type].enable = version != 0;
}

// An output task gets neither a block nor a version query, so its flags follow the status of the
// open alone. They are set before the call and taken back when it fails.
ZERR open_output(TrnInstance& self, int type) {
  TrnTaskSlot& s = slot(self, type);
  s.open = s.active = TRUE;
  const ZERR status = xlate(acb::AcbPcbTaskOpen(board_of(self), &s.handle, kTaskTable[type].id));
  if (status != ZERR_OK) s.open = s.active = FALSE;
  return status;
}

ZERR open_with_block(TrnInstance& self, int type) {
  TrnTaskSlot& s = slot(self, type);
  const DWORD board = board_of(self);
  xlate(acb::AcbPcbTaskOpen(board, &s.handle, kTaskTable[type].id));
  ZERR status = xlate(acb::AcbPcbAllocMem(board, &s.address, kTaskTable[type].blockBytes));
  // The control task has no open of its own: it is opened along with the scan task, and its handle
  // goes into the scan task's image.
  if (type == kTypeScan) {
    TrnTaskSlot& control = slot(self, kTypeControl);
    status = xlate(acb::AcbPcbTaskOpen(board, &control.handle, kTaskTable[kTypeControl].id));
    put32(s.image, kScanControlHandle, control.handle);
  }
  set_open(self, type, query_version(self, s.handle));
  return status;
}

// A page record a page-output task announced: its reference count lowered,
// the record written back or its memory (and its data's) released.
ZERR give_back_record(TrnInstance& self, DWORD address) {
  const DWORD board = board_of(self);
  BYTE record[kRecordBytes] = {};
  if (ZERR status = xlate(acb::AcbDynReadNByte(board, address, record, kRecordBytes))) return status;
  if (ZERR status = check_board_status(record, kRecordFormat)) return status;
  // The count is the word at byte 28. A record at 2 goes back to the board with 1; one at 1 or 0
  // is released, and the test before the decrement keeps 0 from wrapping to 65535.
  WORD references = get16(record, 28);
  if (references > 0) --references;
  put16(record, 28, references);
  if (references > 0) {
    // The check reorders the bytes in place, so this second pass restores board order before the
    // record is written back.
    if (ZERR status = check_board_status(record, kRecordFormat)) return status;
    return xlate(acb::AcbDynWriteNByte(board, record, address, kRecordBytes));
  }
  if (ZERR status = xlate(acb::AcbPcbReleaseMem(board, address))) return status;
  // Read from the local copy, which stays valid after the record's own board memory is gone.
  const DWORD data = get32(record, 4);
  return data != 0 ? xlate(acb::AcbPcbReleaseMem(board, data)) : ZERR_OK;
}

bool has_task(TrnInstance& self, int type) { return slot(self, type).open && slot(self, type).handle != 0; }

}  // namespace

ZERR send_message(TrnInstance& self, DWORD task, const TaskMessage& message) {
  BYTE bytes[16] = {};
  encode(message, bytes);
  if (ZERR status = check_board_status(bytes, kMessageFormat)) return status;
  return xlate(acb::AcbPcbSendMessage(board_of(self), bytes, task));
}

// The message is written only on success. Callers that loop can take any other status as the end
// of the mailbox.
ZERR take_message(TrnInstance& self, DWORD task, TaskMessage* message) {
  BYTE bytes[16] = {};
  if (ZERR status = xlate(acb::AcbPcbGetMessage(board_of(self), bytes, task))) return status;
  if (ZERR status = check_board_status(bytes, kMessageFormat)) return status;
  *message = decode(bytes);
  return ZERR_OK;
}

// Returns 0 when no usable answer arrives, which set_open reads as a closed task. The request
// carries the host mailbox in its second field, and that is the mailbox waited on.
WORD query_version(TrnInstance& self, DWORD handle) {
  const DWORD mailbox = static_cast<DWORD>(self.board.hostMailbox);
  send_message(self, handle, {kMsgVersion, kMsgVersionSub, 0, mailbox, 0});
  // Starts as zeros so that an answer neither call fills decodes to version 0.
  BYTE answer[16] = {};
  const DWORD board = board_of(self);
  if (acb::AcbPcbWaitMessage(board, answer, mailbox, kVersionWait) != 0) {
    acb::AcbPcbGetMessage(board, answer, handle);
  }
  if (check_board_status(answer, kMessageFormat) != ZERR_OK) return 0;
  // Only the low word of the third field counts: 0x00020103 gives 0x0103.
  return static_cast<WORD>(decode(answer).third & 0xFFFF);
}

ZERR task_open(TrnInstance& self, int type) {
  // The type indexes both the slots and kTaskTable, so it is checked before either is touched.
  if (type < 0 || type >= kTaskTypes) return kNoSuchTask;
  switch (type) {
    case kTypeOutput:
    case kTypeOutputSecond:
      return open_output(self, type);
    case kTypeControl:
      return ZERR_OK;
    default:
      return open_with_block(self, type);
  }
}

// One task's failure does not stop the rest; it only clears the five link handles in that task's
// image.
void open_tasks(TrnInstance& self) {
  for (int type = 0; type < kTaskTypes; ++type) {
    if (task_open(self, type) != ZERR_OK) {
      std::fill_n(slot(self, type).image, kHeadLinks * 4, 0);
    }
  }
}

// Takes the first entry whose handle is 0 and changes only the image in host memory. With two
// links present, the third puts its handle at byte 8 and its address at byte 28. A target linked
// twice takes two entries. Both types must be valid indexes, as they are not checked here.
ZERR task_link(TrnInstance& self, int from, int to) {
  TrnTaskSlot& source = slot(self, from);
  const TrnTaskSlot& target = slot(self, to);
  if (!source.open || !target.open) return kNoSuchTask;
  for (size_t i = 0; i < kHeadLinks; ++i) {
    if (get32(source.image, i * 4) != 0) continue;
    put32(source.image, i * 4, target.handle);
    put32(source.image, 20 + i * 4, target.address);
    return ZERR_OK;
  }
  return kLinksFull;
}

// Zeroing the handles is enough to free all five entries, since task_link looks at nothing else;
// the old addresses stay until they are overwritten.
ZERR task_unlink(TrnInstance& self, int type) {
  TrnTaskSlot& s = slot(self, type);
  if (!s.open) return kNoSuchTask;
  std::fill_n(s.image, kHeadLinks * 4, 0);
  return ZERR_OK;
}

// Writes the blocks in the fixed order below and stops at the first failure, so the later tasks
// get none. The scan block also needs a reserved scanner and is otherwise skipped without an
// error.
ZERR send_task_blocks(TrnInstance& self, LONG pages) {
  constexpr int kOrder[] = {kTypeScan,   kTypeRotate, kTypeCompress, kTypeScale,
                            kTypeBarcode, kTypeDeskew, kTypeWindow,   kTypePatch};
  for (int type : kOrder) {
    if (!self.tasks[type].enable) continue;
    if (type == kTypeScan && !self.board.bScannerReserved) continue;
    if (ZERR status = kTaskTable[type].writer(self, pages)) return status;
  }
  return ZERR_OK;
}

ZERR drain_messages(TrnInstance& self) {
  TaskMessage m{};
  if (has_task(self, kTypeScan)) {
    const DWORD scan = slot(self, kTypeScan).handle;
    for (int i = 0; i < kMostMessages && take_message(self, scan, &m) == ZERR_OK; ++i) {
    }
  }
  for (int type : {kTypeOutput, kTypeOutputSecond}) {
    if (!has_task(self, type)) continue;
    const DWORD task = slot(self, type).handle;
    for (int i = 0; i < kMostMessages && take_message(self, task, &m) == ZERR_OK; ++i) {
      // A start message's second field is the board address of a page record, or 0 for none. A
      // record that cannot be given back ends this task's loop, and the next output task still
      // gets its turn.
      if (m.word == kMsgStart && m.second != 0 && give_back_record(self, m.second) != ZERR_OK) break;
    }
  }
  // Tested by handle alone, because opening the control task sets its handle but no open flag.
  const DWORD control = slot(self, kTypeControl).handle;
  if (control != 0) {
    for (int i = 0; i < kMostMessages && take_message(self, control, &m) == ZERR_OK; ++i) {
      if (m.word != kMsgStart) continue;
      // Here both fields of a start message are board memory to release. The statuses are dropped
      // so that one failed release does not hold up the others.
      for (DWORD address : {m.first, m.second}) {
        if (address != 0) acb::AcbPcbReleaseMem(board_of(self), address);
      }
    }
  }
  return ZERR_OK;
}

}  // namespace trn
