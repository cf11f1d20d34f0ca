// The board OS and its boot PROM: the PROM's status area and mailbox, the
// static PROM record, and reset, start, initialisation, memory clearing and
// memory figures of the board OS.

#include "board_os.h"

#include "board_memory.h"
#include "command_blocks.h"
#include "control_blocks.h"

namespace acb {
namespace {

// Takes the board from its boot PROM to a running board OS and reports memory figures. The PROM
// shows a status area in board memory, read whole and converted to host order, and takes one
// command at a time through mailbox cells inside that area. Reset ends with a PROM whose heartbeat
// moves, start sends it a mailbox command, and initialisation then polls the SCB until the OS is
// up or has failed. Clearing memory resets first, since the PROM carries that command out. Time
// limits are counted polls, not clock time.
constexpr ULONG kPromArea = 0x40000600;
constexpr ULONG kPromCommand = 0x40000628;
constexpr ULONG kPromArguments = 0x4000062C;
constexpr ULONG kPromCompletion = 0x4000063C;
constexpr ULONG kPromResult = 0x40000640;
constexpr USHORT kPromMark = 0x2047;
// With the 10 microsecond stall in AcbKlugeTimer a tick is at least half a second of busy waiting;
// board reads between the stalls come on top.
constexpr ULONG kPollsPerTick = 50000;
constexpr int kHeartbeatReads = 400;
constexpr ULONG kHeartbeatChanges = 10;
constexpr ULONG kInitTicks = 4;

constexpr ULONG kPromStart = 1;
constexpr ULONG kPromClearMemory = 2;

constexpr ULONG ACB_STATUS_PROM_NOT_UP = 0x4000101A;
constexpr ULONG ACB_STATUS_PROM_BUSY = 0x4000101B;
constexpr ULONG ACB_STATUS_OS_NOT_STARTED = 0x4000300F;

// The PROM's status area in host order.
struct AcbPromArea {
  // Field order and sizes mirror board memory: `command` lies at 8 + 24 + 8 = 40 bytes, which is
  // kPromCommand minus kPromArea.
  USHORT mark, unused0[2], state;
  ULONG result, first_free, figure_a, figure_b, unused1, heartbeat, unused2[2];
  ULONG command, argument1, argument2;
  USHORT argument3[2];
  ULONG argument4;
  USHORT completion, unused3;
  ULONG mailbox_result, unused4[2];
  UCHAR rest[12];
};
static_assert(sizeof(AcbPromArea) == 88);

// Without `check` the result is 0 whatever was read, so the reset can poll a PROM that is not up
// yet and judge the mark later.
ULONG PromReadStructure(AcbBoardContext& board, AcbPromArea* area, bool check) {
  AcbxReadNWord(board, kPromArea, HostBuffer{reinterpret_cast<UCHAR*>(area), false}, sizeof *area / 2);
  // The items cover 8 + 24 + 20 + 4 + 20 = 76 bytes; the 12 bytes of `rest` stay unconverted. A
  // changed field needs a matching change here.
  AcbxSwap(reinterpret_cast<UCHAR*>(area), "4w6d5d2w5d");
  return check && area->mark != kPromMark ? ACB_STATUS_PROM_NOT_UP : 0;
}

// A nonzero command cell means the mailbox is occupied, and its return to 0 means the command was
// taken. ACB_STATUS_PROM_BUSY therefore stands both for a mailbox in use at entry and for a
// command not taken in time.
ULONG PromSendCmdandWait(AcbBoardContext& board, ULONG command, const ULONG (&arguments)[4], ULONG tick_limit) {
  ULONG value = 0;
  AcbxReadDword(board, kPromCommand, &value);
  if (value != 0) return ACB_STATUS_PROM_BUSY;
  for (ULONG i = 0; i < 4; ++i) AcbxWriteDword(board, arguments[i], kPromArguments + 4 * i);
  // Written last, because a nonzero command is what hands the mailbox over; the arguments must
  // already be in place.
  AcbxWriteDword(board, command, kPromCommand);
  ULONG counter = 0;
  for (;;) {
    AcbxReadDword(board, kPromCommand, &value);
    if (value == 0) break;
    // The quotient has to exceed the limit: with a limit of 1 the wait ends at the 100,000th poll,
    // after about a second of stalls.
    if (AcbKlugeTimer(&counter) > tick_limit) return ACB_STATUS_PROM_BUSY;
  }
  USHORT completion = 0;
  AcbxReadWord(board, kPromCompletion, &completion);
  // Completion 1 is success; for other values the PROM's result cell becomes the status.
  if (completion == 1) return 0;
  ULONG result = 0;
  AcbxReadDword(board, kPromResult, &result);
  return result;
}

// Counts heartbeat changes; true once more than ten were seen.
struct HeartbeatWatch {
  ULONG last = 0;
  ULONG changes = 0;
  bool saw(ULONG heartbeat) {
    // `last` starts at 0, so a first nonzero heartbeat already counts as a change.
    if (heartbeat != last) {
      ++changes;
      last = heartbeat;
    }
    return changes > kHeartbeatChanges;
  }
};

// Back to the PROM: a PROM that already runs is left as it is; otherwise
// the bridge is reset and the PROM must show its heartbeat within a tick.
ULONG Acb309xPCIResetBoard(AcbBoardContext& board) {
  HeartbeatWatch watch;
  AcbPromArea area{};
  for (int i = 0; i < kHeartbeatReads; ++i) {
    PromReadStructure(board, &area, false);
    ULONG before = watch.changes;
    if (watch.saw(area.heartbeat)) {
      AcbAckInterrupt(board);
      Acb309PCIEnableGSP(board);
      return 0;
    }
    // Stalls only after a read that saw no change, which bounds this phase to 400 reads and at
    // most 4 milliseconds of stalls.
    if (watch.changes == before) KeStallExecutionProcessor(10);
  }
  AcbxReset309xPCIBoard(board);
  ULONG counter = 0;
  for (;;) {
    PromReadStructure(board, &area, false);
    if (watch.saw(area.heartbeat)) {
      // The mark is judged only once the heartbeat has moved; state 1 is then success, and other
      // states hand back the PROM's own result.
      if (area.mark != kPromMark) return ACB_STATUS_PROM_NOT_UP;
      return area.state == 1 ? 0 : area.result;
    }
    if (AcbKlugeTimer(&counter) > 1) return ACB_STATUS_PROM_NOT_UP;
  }
}

ULONG Acb309xPCIStartACBOS(AcbBoardContext& board) {
  AcbPromArea area{};
  if (ULONG status = PromReadStructure(board, &area, true)) return status;
  // The start argument is the first free address plus 4, so 0x1000 is sent as 0x1004.
  return PromSendCmdandWait(board, kPromStart, {area.first_free + 4, 0, 0, 0}, 1);
}

ULONG Get309xPCIMemoryStats(AcbBoardContext& board, ULONG* out1, ULONG* out2) {
  AcbPromArea area{};
  if (ULONG status = PromReadStructure(board, &area, true)) return status;
  *out1 = area.figure_b / 2;
  *out2 = area.figure_a;
  return 0;
}

// Free space is the end of memory (figure_a + figure_b) less first_free, halved like the total.
// With figure_a 0x1000, figure_b 0x8000 and first_free 0x3000, the first output is 0x6000 / 2 =
// 0x3000.
ULONG Get309xPCIFreeMemoryStats(AcbBoardContext& board, ULONG* out1, ULONG* out2) {
  AcbPromArea area{};
  if (ULONG status = PromReadStructure(board, &area, true)) return status;
  *out1 = (area.figure_b - area.first_free + area.figure_a) / 2;
  *out2 = area.first_free;
  return 0;
}

}  // namespace

ULONG AcbKlugeTimer(ULONG* counter) {
  KeStallExecutionProcessor(10);
  // Calls 1 to 49,999 give 0 and the 50,000th gives 1.
  return ++*counter / kPollsPerTick;
}

ULONG AcbReadStaticProm(AcbBoardContext& board, AcbStaticProm* record) {
  // 64 bytes are 16 cells, far below the DMA threshold, so the driver's own unlocked buffer will
  // do.
  AcbxRead309xPCINDword(board, kStaticPromAddress, HostBuffer{reinterpret_cast<UCHAR*>(record), false},
                        sizeof *record / 4);
  AcbxSwap(reinterpret_cast<UCHAR*>(record), "5dww10d");
  return record->mark == kStaticPromMark ? 0 : ACB_STATUS_BAD_STATIC_PROM;
}

// The board's command blocks go whatever the reset gave: the SCB is no
// longer the running OS's.
ULONG AcbxResetACBOS(AcbBoardContext& board) {
  ULONG status = Acb309xPCIResetBoard(board);
  AcbInvalidateSCB(board);
  // Also wakes the waiters, clears the severe status and sets the channel state to 0, so the next
  // execute starts the host command channel again.
  acb_free_all_resources(board);
  return status;
}

ULONG AcbdStartACBOS(AcbBoardContext& board) { return Acb309xPCIStartACBOS(board); }

// State 2 is the one acb_prm_executePCB demands before it accepts blocks; state 3 ends the wait
// with the SCB's status. The limit of 4 ticks is reached at the 200,000th poll.
ULONG AcbxInitACBOS(AcbBoardContext& board) {
  if (ULONG status = AcbdStartACBOS(board)) return status;
  ULONG counter = 0;
  for (;;) {
    USHORT state = 0;
    if (ULONG status = AcbxGetSCBState(board, &state)) return status;
    if (state == 2) return 0;
    ULONG scb_status = 0;
    if (ULONG status = AcbxGetSCBStatus(board, &scb_status)) return status;
    if (state == 3) return scb_status;
    if (AcbKlugeTimer(&counter) >= kInitTicks) return ACB_STATUS_OS_NOT_STARTED;
  }
}

ULONG AcbxClearMemory(AcbBoardContext& board) {
  if (ULONG status = AcbxResetACBOS(board)) return status;
  ULONG words = 0;
  ULONG start = 0;
  if (ULONG status = Get309xPCIMemoryStats(board, &words, &start)) return status;
  // Allows about one tick per 256K words: 0x800000 words give a limit of 32 ticks.
  return PromSendCmdandWait(board, kPromClearMemory, {0, 0, 0, 0}, words >> 18);
}

ULONG AcbxGetMemoryStats(AcbBoardContext& board, ULONG values[4]) {
  // Slots 2 and 3 stay 0, and on failure all four do, since the figures are stored only after the
  // mark check.
  for (int i = 0; i < 4; ++i) values[i] = 0;
  return Get309xPCIMemoryStats(board, &values[0], &values[1]);
}

ULONG AcbxGetFreeMemoryStats(AcbBoardContext& board, ULONG values[4]) {
  for (int i = 0; i < 4; ++i) values[i] = 0;
  return Get309xPCIFreeMemoryStats(board, &values[0], &values[1]);
}

}  // namespace acb
