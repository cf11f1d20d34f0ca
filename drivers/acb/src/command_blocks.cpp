// Command blocks: the holder pool shared by all boards, the threads' records
// of their outstanding blocks, handing blocks to the board through the HCB,
// taking answers from the HRB, and waiting.
//
// One global spin lock guards the pool, the free list, every board's queue,
// answer pass counter and severe status, and the records' counts. Board
// memory is never touched under it: a board's queue is handed over by one
// thread at a time, the one that found nobody draining when it queued its
// block; it takes the lock only to take the next holder and to record what it
// handed over. The others do not wait for their turn to drain: a block with
// the wait flag waits for its answer at once, one without it for the moment
// it was handed over (its head must carry the sequence number back).

#include "command_blocks.h"

#include <cstring>

#include "board_memory.h"
#include "board_os.h"
#include "caller_memory.h"
#include "control_blocks.h"
#include "driver.h"

namespace acb {

struct AcbWaitBlock {
  ULONG waiting = 0;
  KEVENT event{};
};

struct AcbPcbThread {
  ULONG mark = 0;
  PKTHREAD thread = nullptr;
  ULONG dcount = 0;
  ULONG ocount = 0;
  ULONG in_use = 0;
  AcbWaitBlock wait;
};

enum HolderState : ULONG { kFree = 0, kAbandoned = 1, kInUse = 2 };

struct AcbPcbHolder {
  AcbPcbHolder* next = nullptr;
  ULONG mark = 0;
  ULONG state = kFree;
  AcbPcbHead* block = nullptr;  // the head being executed (own blocks: the block itself)
  ULONG own_block = 0;
  AcbBoardContext* board = nullptr;
  AcbPcbThread* thread = nullptr;
  ULONG sequence = 0;
  ULONG handed = 0;  // written into the HCB: `sequence` is the board's
  UCHAR answer_header[16] = {};
  USHORT answered = 0;
  UCHAR answer[kAnswerBytes] = {};
  AcbWaitBlock wait;
  // Beside: what the hand-over needs of the block after its execute ended.
  AcbPcbHead request{};
  UCHAR* caller_block = nullptr;
  ULONG own_bytes = 0;
};

namespace {

constexpr ULONG kHolderMark = 0x9910;
constexpr ULONG kThreadMark = 0x2871;
constexpr LONG kDefaultWaitSeconds = 600;
constexpr ULONG kHcbBusyTicks = 3;
// With the driver environment flag the HCB may stay busy for long (a board
// under a debugger), but not for ever.
constexpr ULONG kHcbBusyTicksEnvironment = 1200;

struct Proto {
  KSPIN_LOCK lock = 0;
  AcbPcbHolder holders[kHolders];
  AcbPcbHolder* free = nullptr;
  AcbPcbThread threads[kThreadRecords];
};

Proto& proto() {
  static Proto p;
  return p;
}

class GlobalLock {
 public:
  GlobalLock() : irql_(KfAcquireSpinLock(&proto().lock)) {}
  ~GlobalLock() { release(); }
  void release() {
    if (held_) KfReleaseSpinLock(&proto().lock, irql_);
    held_ = false;
  }
  GlobalLock(const GlobalLock&) = delete;
  GlobalLock& operator=(const GlobalLock&) = delete;

 private:
  KIRQL irql_;
  bool held_ = true;
};

// Holder references in the 32-bit fields of heads and tags: the holder's
// number from 1.
DWORD reference_of(const AcbPcbHolder* h) { return static_cast<DWORD>(h - proto().holders) + 1; }
AcbPcbHolder* holder_of(DWORD reference) {
  if (reference == 0 || reference > kHolders) return nullptr;
  AcbPcbHolder* h = &proto().holders[reference - 1];
  return h->mark == kHolderMark ? h : nullptr;
}

// --- Waiting.

void AcbResumeThread(AcbWaitBlock& w) {
  if (!w.waiting) return;
  w.waiting = 0;
  KeSetEvent(&w.event, 0, FALSE);
}

// Called with the global lock held; lets it go and waits.
void AcbBlockThread(AcbWaitBlock& w, LONG timeout_seconds, GlobalLock& lock) {
  if (driver_data().environment) timeout_seconds = 0;
  LONG seconds = timeout_seconds == 0 ? kDefaultWaitSeconds : timeout_seconds;
  w.waiting = 1;
  KeResetEvent(&w.event);
  lock.release();
  LARGE_INTEGER timeout;
  timeout.QuadPart = -static_cast<LONGLONG>(seconds) * 10'000'000;
  KeWaitForSingleObject(&w.event, Executive, KernelMode, FALSE, &timeout);
}

// --- Thread records (global lock held).

AcbPcbThread* search_for_pcb_thread() {
  PKTHREAD me = KeGetCurrentThread();
  for (AcbPcbThread& t : proto().threads) {
    if (t.in_use && t.thread == me) return &t;
  }
  return nullptr;
}

AcbPcbThread* get_pcb_thread() {
  if (AcbPcbThread* t = search_for_pcb_thread()) return t;
  for (AcbPcbThread& t : proto().threads) {
    if (!t.in_use) {
      t.in_use = 1;
      t.thread = KeGetCurrentThread();
      t.dcount = t.ocount = 0;
      return &t;
    }
  }
  return nullptr;
}

void decrement_ocount_and_free(AcbPcbThread* t) {
  if (t == nullptr || t->ocount == 0) return;
  if (--t->ocount == 0) {
    t->in_use = 0;
    t->dcount = 0;
    t->thread = nullptr;
    AcbResumeThread(t->wait);
  }
}

void decrement_dcount(AcbPcbThread* t) {
  if (t != nullptr && t->dcount > 0) --t->dcount;
}

void increment_dcount_and_unblock(AcbPcbThread* t) {
  if (t == nullptr) return;
  ++t->dcount;
  AcbResumeThread(t->wait);
}

bool check_pcb_thread_validity(const AcbPcbThread* t) {
  return t->in_use && t->mark == kThreadMark && t->ocount != 0 && t->dcount != 0 && t->ocount >= t->dcount;
}

// --- Holders (global lock held).

void acb_free_holder(AcbPcbHolder* h) {
  if (h->state == kFree) return;
  h->state = kFree;
  h->answered = 0;
  h->handed = 0;
  h->thread = nullptr;
  h->block = nullptr;
  h->board = nullptr;
  h->caller_block = nullptr;
  h->next = proto().free;
  proto().free = h;
}

// A holder leaves its thread: the thread's counts drop; an answered holder
// is freed, one still out is abandoned until its answer comes.
void release_holder(AcbPcbHolder* h) {
  decrement_ocount_and_free(h->thread);
  if (h->answered) {
    decrement_dcount(h->thread);
    h->thread = nullptr;
    acb_free_holder(h);
  } else {
    h->state = kAbandoned;
    h->thread = nullptr;
  }
}

void unqueue(AcbBoardContext& board, AcbPcbHolder* h) {
  for (AcbPcbHolder** at = &board.pending; *at != nullptr; at = &(*at)->next) {
    if (*at == h) {
      *at = h->next;
      h->next = nullptr;
      return;
    }
  }
}

ULONG acb_severe_error_locked(AcbBoardContext& board, ULONG status, AcbPcbHolder* h) {
  if (board.severe_status == 0) board.severe_status = status;
  if (h == nullptr || h->state == kFree) return status;
  if (h->block != nullptr) {
    h->block->holder = 0;
    h->block->answerStatus = status;
    h->block->done = 1;
  }
  unqueue(board, h);
  decrement_ocount_and_free(h->thread);
  h->thread = nullptr;
  AcbResumeThread(h->wait);
  acb_free_holder(h);
  return status;
}

ULONG severe_status_of(const AcbBoardContext& board) {
  GlobalLock lock;
  return board.severe_status;
}

ULONG acb_severe_error(AcbBoardContext& board, ULONG status, AcbPcbHolder* h) {
  GlobalLock lock;
  return acb_severe_error_locked(board, status, h);
}

// --- Handing blocks to the board.

// Waits until the board has taken the command before; never under the
// global lock.
ULONG wait_for_free_hcb(AcbBoardContext& board, AcbHcbCommon& common) {
  const ULONG limit = driver_data().environment ? kHcbBusyTicksEnvironment : kHcbBusyTicks;
  ULONG counter = 0;
  for (;;) {
    if (ULONG status = AcbGetHCBCommon(board, &common)) return status;
    if (common.busy == 0) return 0;
    if (AcbKlugeTimer(&counter) > limit) return ACB_STATUS_OS_NOT_RUNNING;
  }
}

// Writes the holder's command into the HCB; the sequence number it was
// given goes to `sequence`.
ULONG put_command(AcbBoardContext& board, AcbPcbHolder* h, ULONG* sequence) {
  AcbHcbCommon common{};
  if (ULONG status = wait_for_free_hcb(board, common)) return status;
  const AcbPcbHead& r = h->request;
  if (r.parameterBytes != 0) {
    const UCHAR* parameters = reinterpret_cast<const UCHAR*>(h->block) + sizeof(AcbPcbHead);
    UCHAR staging[ACB_PCB_MAX_PARAMETERS];
    if (!h->own_block) {
      if (!read_caller(staging, h->caller_block + sizeof(AcbPcbHead), r.parameterBytes))
        return ACB_STATUS_BAD_CALLER_MEMORY;
      parameters = staging;
    }
    if (ULONG status = AcbPutHCBSpecific(board, parameters, r.parameterBytes)) return status;
  }
  *sequence = (common.sequence + 1) & 0x7FFFFFFF;
  common.pcb_class = r.pcbClass;
  common.command = r.command;
  common.parameter_bytes = r.parameterBytes;
  common.flags = r.flags;
  common.sequence = *sequence;
  DWORD reference = reference_of(h);
  std::memcpy(common.tag, &reference, sizeof reference);
  return AcbPutHCBCommon(board, &common);
}

// Hands every queued holder of the board over, in order, until the queue is
// empty; called by the thread that made itself the board's drainer, which it
// stays until then. A holder that cannot be handed over fails with the
// status, and so (the status latched) do the ones after it. `nested`: the
// drainer's own DPC (run on its thread when the doorbell raised the
// interrupt) issued a block; it drains in place and the outer drain goes on.
void drain(AcbBoardContext& board, bool nested) {
  for (;;) {
    AcbPcbHolder* h;
    {
      GlobalLock lock;
      h = board.pending;
      if (h == nullptr) {
        if (!nested) board.drainer = nullptr;
        return;
      }
      board.pending = h->next;
      h->next = nullptr;
      if (h->state == kAbandoned) {  // withdrawn before it was handed over
        acb_free_holder(h);
        continue;
      }
      if (board.severe_status != 0) {  // a board that failed serves nothing more
        acb_severe_error_locked(board, board.severe_status, h);
        continue;
      }
    }
    ULONG sequence = 0;
    if (ULONG status = put_command(board, h, &sequence)) {
      acb_severe_error(board, status, h);
      continue;
    }
    {
      GlobalLock lock;
      h->sequence = sequence;
      h->handed = 1;
      if (h->block != nullptr) h->block->sequence = sequence;
      // A block without the wait flag waits only for this; one with it
      // waits for its answer, and a wake now would end that wait.
      if ((h->request.flags & ACB_PCB_FLAG_WAIT) == 0) AcbResumeThread(h->wait);
    }
    AcbIssueInterrupt(board);
  }
}

// --- Answers.

// Whether an in-use holder serves this head of the board: by the sequence
// once handed over, before that by the head itself (only its execute, still
// running, can ask then). A holder freed and taken again since is not this
// block's.
bool serves(const AcbPcbHolder& h, const AcbBoardContext& board, const AcbPcbHead& head) {
  if (h.state != kInUse || h.board != &board) return false;
  return h.handed ? h.sequence == head.sequence : h.block == &head;
}

// The holder a head names, in use for this block: null with the status
// when it is not.
AcbPcbHolder* holder_for(AcbBoardContext& board, const AcbPcbHead& head, ULONG* status) {
  AcbPcbHolder* h = holder_of(head.holder);
  if (h == nullptr) {
    *status = ACB_STATUS_BAD_CALLER_MEMORY;
    return nullptr;
  }
  if (!serves(*h, board, head)) {
    *status = board.severe_status != 0 ? board.severe_status : ACB_STATUS_BAD_CALLER_MEMORY;
    return nullptr;
  }
  *status = 0;
  return h;
}

// Collects an answered block: the answer header into the head, the answer
// data after the parameters. Own blocks are collected in place, at most
// into the room the block has.
ULONG acb_move_response(AcbBoardContext& board, AcbPcbHead& head, UCHAR* caller_block) {
  GlobalLock lock;  // the driver's own blocks are collected by the answer pass too
  if (head.done) return 0;
  ULONG status = 0;
  AcbPcbHolder* h = holder_for(board, head, &status);
  if (h == nullptr) return status;
  if (!h->answered) return 0;
  if (AcbPcbThread* t = h->thread) {
    if (!check_pcb_thread_validity(t)) return ACB_STATUS_BAD_THREAD_RECORD;
    decrement_dcount(t);
    decrement_ocount_and_free(t);
    h->thread = nullptr;
  }
  head.done = 1;
  std::memcpy(&head.answer0, h->answer_header, sizeof h->answer_header);
  ULONG bytes = head.answerBytes;
  ULONG offset = sizeof(AcbPcbHead) + head.parameterBytes;
  if (bytes != 0) {
    if (h->own_block) {
      ULONG room = h->own_bytes > offset ? h->own_bytes - offset : 0;
      std::memcpy(reinterpret_cast<UCHAR*>(&head) + offset, h->answer, bytes < room ? bytes : room);
    } else {
      write_caller(caller_block + offset, h->answer, bytes);  // a caller that gave no room loses the data
    }
  }
  acb_free_holder(h);
  return 0;
}

// Ends a pass with the counter cleared.
ULONG end_pass(AcbBoardContext& board, ULONG status) {
  GlobalLock lock;
  board.answer_passes = 0;
  return status;
}

// Lowers the counter; true when another pass asked for a further round.
bool again(AcbBoardContext& board) {
  GlobalLock lock;
  if (board.answer_passes > 0) --board.answer_passes;
  return board.answer_passes != 0;
}

enum class Taken { kNone, kDropped, kCaller, kOwn };

// Takes the answer waiting in the HRB, if any.
ULONG take_answer(AcbBoardContext& board, Taken* taken, AcbPcbHead** own_head) {
  *taken = Taken::kNone;
  ULONG scb_status = 0;
  if (ULONG status = AcbxGetSCBStatus(board, &scb_status)) return status;
  if (scb_status != 0) return scb_status;
  AcbHrbCommon hrb{};
  if (ULONG status = AcbGetHRBCommon(board, &hrb)) return status;
  if (hrb.pending != 1) return 0;
  DWORD reference;
  std::memcpy(&reference, hrb.tag, sizeof reference);
  AcbPcbHolder* h = holder_of(reference);
  if (h == nullptr) return ACB_STATUS_BAD_ANSWER_TAG;
  {
    GlobalLock lock;
    if (h->state == kFree || h->board != &board) return ACB_STATUS_BAD_ANSWER_TAG;
    if (h->state == kAbandoned) {
      acb_free_holder(h);
      *taken = Taken::kDropped;
    }
  }
  if (*taken == Taken::kDropped) return AcbAckResponse(board);
  if (hrb.answer_bytes > kAnswerBytes) return ACB_STATUS_BAD_ANSWER_TAG;
  UCHAR data[kAnswerBytes];
  if (hrb.answer_status == 0 && hrb.answer_bytes != 0) {
    if (ULONG status = AcbGetHRBSpecific(board, data, hrb.answer_bytes)) return status;
  }
  {
    GlobalLock lock;
    if (h->state != kInUse) {
      acb_free_holder(h);  // withdrawn meanwhile
      *taken = Taken::kDropped;
    } else {
      std::memcpy(h->answer_header, &hrb.answer0, sizeof h->answer_header);
      // A failed command's answer data is not read: zeros take its place.
      if (hrb.answer_status != 0) std::memset(data, 0, hrb.answer_bytes);
      std::memcpy(h->answer, data, hrb.answer_bytes);
      h->answered = 1;
      AcbResumeThread(h->wait);
      increment_dcount_and_unblock(h->thread);
      *taken = h->own_block ? Taken::kOwn : Taken::kCaller;
      *own_head = h->block;  // a waiter may collect and free the holder from now on
    }
  }
  return AcbAckResponse(board);
}

// One answer pass of a board; a pass that finds another running asks it
// for one more round and returns.
ULONG acb_prm_retrieve_gsp_rsp(AcbBoardContext& board) {
  {
    GlobalLock lock;
    if (++board.answer_passes > 1) return 0;
  }
  for (;;) {
    Taken taken = Taken::kNone;
    AcbPcbHead* own_head = nullptr;
    if (ULONG status = take_answer(board, &taken, &own_head)) return end_pass(board, status);
    if (taken != Taken::kOwn) {
      if (!again(board)) return 0;
      continue;
    }
    // Serving a request may issue the block again: other passes may run
    // meanwhile.
    end_pass(board, 0);
    AcbOwnBlock& block = *reinterpret_cast<AcbOwnBlock*>(own_head);
    acb_move_response(board, block.head(), nullptr);
    acb_prm_hostCommand(board, block);
    GlobalLock lock;
    if (++board.answer_passes != 1) return 0;
  }
}

ULONG wait_on(AcbBoardContext& board, AcbPcbHead& head, UCHAR* caller_block, LONG timeout_seconds);
ULONG wait_for_hand_over(AcbBoardContext& board, AcbPcbHolder& h, AcbPcbHead& head);
ULONG remove(AcbBoardContext& board, const AcbPcbHead& head);

// Execute of a caller's block or of one of the driver's own.
ULONG acb_prm_executePCB(AcbBoardContext& board, AcbPcbHead& head, UCHAR* caller_block, ULONG own_bytes,
                         LONG timeout_seconds) {
  const bool own = caller_block == nullptr;
  if (ULONG severe = severe_status_of(board)) return severe;
  USHORT state = 0;
  if (ULONG status = AcbxGetSCBState(board, &state)) return status;
  if (state != 2) return ACB_STATUS_OS_NOT_RUNNING;
  if (head.parameterBytes > ACB_PCB_MAX_PARAMETERS) return ACB_STATUS_BAD_CALLER_MEMORY;
  ULONG idle = 0;
  if (board.channel_state.compare_exchange_strong(idle, 1)) {
    if (ULONG status = acb_StartHostCommand(board)) {
      board.channel_state = 0;
      return status;
    }
  }
  head.flags = static_cast<WORD>(board.interrupt_flag ? head.flags | ACB_PCB_FLAG_INTERRUPT
                                                      : head.flags & ~ACB_PCB_FLAG_INTERRUPT);
  const bool wait = head.flags & ACB_PCB_FLAG_WAIT;
  AcbPcbHolder* h;
  bool drainer = false;
  bool nested = false;
  {
    GlobalLock lock;
    AcbPcbThread* t = nullptr;
    if (!own && !wait) {
      t = get_pcb_thread();
      if (t == nullptr) return ACB_STATUS_NO_HOLDER;
      ++t->ocount;
    }
    h = proto().free;
    if (h == nullptr) {
      decrement_ocount_and_free(t);
      return ACB_STATUS_NO_HOLDER;
    }
    proto().free = h->next;
    h->next = nullptr;
    h->block = &head;
    h->own_block = own ? 1 : 0;
    h->own_bytes = own_bytes;
    h->board = &board;
    h->thread = t;
    h->state = kInUse;
    h->answered = 0;
    h->sequence = 0;
    h->caller_block = caller_block;
    head.holder = reference_of(h);
    head.done = 0;
    h->request = head;
    AcbPcbHolder** tail = &board.pending;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = h;
    const PKTHREAD me = KeGetCurrentThread();
    nested = board.drainer == me;
    drainer = board.drainer == nullptr || nested;
    if (drainer) board.drainer = me;
  }
  if (drainer) drain(board, nested);
  ULONG status = wait ? wait_on(board, head, caller_block, timeout_seconds) : wait_for_hand_over(board, *h, head);
  GlobalLock lock;
  // The head lives as long as this call, the driver's own blocks longer.
  if (!own && h->block == &head) h->block = nullptr;
  return status;
}

// Waits until the holder was handed over (0), or it failed (its status).
ULONG wait_for_hand_over(AcbBoardContext& board, AcbPcbHolder& h, AcbPcbHead& head) {
  for (;;) {
    GlobalLock lock;  // an answer pass may collect the driver's own block meanwhile
    if (head.done) return head.answerStatus;
    if (!serves(h, board, head)) return board.severe_status != 0 ? board.severe_status : ACB_STATUS_BAD_CALLER_MEMORY;
    if (h.handed) return 0;
    AcbBlockThread(h.wait, 0, lock);
  }
}

ULONG wait_on(AcbBoardContext& board, AcbPcbHead& head, UCHAR* caller_block, LONG timeout_seconds) {
  {
    GlobalLock lock;
    ULONG status = 0;
    AcbPcbHolder* h = holder_for(board, head, &status);
    if (h == nullptr) return head.done ? head.answerStatus : status;
    if (!h->answered) AcbBlockThread(h->wait, timeout_seconds, lock);
  }
  if (ULONG status = acb_move_response(board, head, caller_block)) return status;
  {
    GlobalLock lock;
    if (head.done) return head.answerStatus;
  }
  remove(board, head);
  return ACB_STATUS_WAIT_ENDED;
}

ULONG remove(AcbBoardContext& board, const AcbPcbHead& head) {
  GlobalLock lock;
  for (AcbPcbHolder& h : proto().holders) {
    if (serves(h, board, head)) {
      release_holder(&h);
      return 0;
    }
  }
  return 0;
}

}  // namespace

void AcbInitializeProto() {
  Proto& p = proto();
  KeInitializeSpinLock(&p.lock);
  p.free = nullptr;
  for (AcbPcbHolder& h : p.holders) {
    h = AcbPcbHolder{};
    h.mark = kHolderMark;
    KeInitializeEvent(&h.wait.event, SynchronizationEvent, FALSE);
    h.next = p.free;
    p.free = &h;
  }
  for (AcbPcbThread& t : p.threads) {
    t = AcbPcbThread{};
    t.mark = kThreadMark;
    KeInitializeEvent(&t.wait.event, SynchronizationEvent, FALSE);
  }
}

ULONG AcbxExecutePCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds) {
  return acb_prm_executePCB(board, pcb.head, pcb.caller_block, 0, timeout_seconds);
}

ULONG acb_execute_own(AcbBoardContext& board, AcbOwnBlock& block, ULONG bytes, LONG timeout_seconds) {
  return acb_prm_executePCB(board, block.head(), nullptr, bytes, timeout_seconds);
}

ULONG AcbxUpdatePCB(AcbBoardContext& board, PcbCopy& pcb) {
  if (pcb.head.done) return 0;
  if ((pcb.head.flags & ACB_PCB_FLAG_INTERRUPT) == 0) {
    if (ULONG status = acb_prm_retrieve_gsp_rsp(board)) return status;
  }
  return acb_move_response(board, pcb.head, pcb.caller_block);
}

ULONG AcbxWaitOnPCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds) {
  return wait_on(board, pcb.head, pcb.caller_block, timeout_seconds);
}

// Waits for any answered block of the calling thread, on every board.
ULONG AcbxWaitOnAnyPCB(AcbBoardContext&, LONG timeout_seconds) {
  GlobalLock lock;
  AcbPcbThread* t = search_for_pcb_thread();
  if (t == nullptr) return ACB_STATUS_NO_OUTSTANDING_BLOCK;
  if (!t->wait.waiting && t->dcount == 0) {
    AcbBlockThread(t->wait, timeout_seconds, lock);
    GlobalLock relock;
    return t->in_use && t->thread == KeGetCurrentThread() && t->dcount != 0 ? 0 : ACB_STATUS_WAIT_ENDED;
  }
  return t->dcount != 0 ? 0 : ACB_STATUS_WAIT_ENDED;
}

ULONG AcbxRemovePCB(AcbBoardContext& board, PcbCopy& pcb) { return remove(board, pcb.head); }

void acb_prm_process_interrupt(AcbBoardContext& board) {
  if (severe_status_of(board) != 0) return;
  if (ULONG status = acb_prm_retrieve_gsp_rsp(board)) {
    {
      GlobalLock lock;
      if (board.severe_status == 0) board.severe_status = status;
    }
    acb_abort_pcbs(board);
  }
}

// Every block of the board leaves its thread, and every waiter of the board
// wakes: waiters on single blocks find the board's severe status.
void acb_abort_pcbs(AcbBoardContext& board) {
  GlobalLock lock;
  for (AcbPcbHolder& h : proto().holders) {
    if (h.state != kInUse || h.board != &board) continue;
    if (h.thread != nullptr) AcbResumeThread(h.thread->wait);
    AcbResumeThread(h.wait);
    release_holder(&h);
  }
}

void acb_clear_board_state(AcbBoardContext& board) {
  GlobalLock lock;
  board.answer_passes = 0;
  board.severe_status = 0;
  board.pending = nullptr;
  board.wait_block = nullptr;
}

// Frees every holder of the board (the board OS was reset): their threads'
// counts drop and their waiters wake.
void acb_free_all_resources(AcbBoardContext& board) {
  {
    GlobalLock lock;
    board.answer_passes = 0;
    board.pending = nullptr;
    board.severe_status = 0;
    for (AcbPcbHolder& h : proto().holders) {
      if (h.state == kFree || h.board != &board) continue;
      if (h.state == kInUse) {
        if (h.answered) decrement_dcount(h.thread);
        decrement_ocount_and_free(h.thread);
        h.thread = nullptr;
        AcbResumeThread(h.wait);
      }
      acb_free_holder(&h);
    }
  }
  board.channel_state = 0;
}

}  // namespace acb
