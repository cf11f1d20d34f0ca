#pragma once
// Command blocks handed to the board OS: execute, update, wait for one or
// for any, withdraw, and the board-wide operations around them.

#include "board_context.h"

namespace acb {

// A command block's head as the driver works on it: the 40 bytes of the
// caller's head, with the caller's block address beside them.
struct PcbCopy {
  AcbPcbHead head{};
  UCHAR* caller_block = nullptr;
};

inline constexpr ULONG kHolders = 40;
inline constexpr ULONG kThreadRecords = 10;
inline constexpr ULONG kAnswerBytes = 192;

inline constexpr ULONG ACB_STATUS_NO_HOLDER = 0x4000100A;
inline constexpr ULONG ACB_STATUS_BAD_THREAD_RECORD = 0x40001018;
inline constexpr ULONG ACB_STATUS_WAIT_ENDED = 0x4000200B;
inline constexpr ULONG ACB_STATUS_BAD_ANSWER_TAG = 0x40003009;

void AcbInitializeProto();
ULONG AcbxExecutePCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds);
ULONG AcbxUpdatePCB(AcbBoardContext& board, PcbCopy& pcb);
ULONG AcbxWaitOnPCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds);
ULONG AcbxWaitOnAnyPCB(AcbBoardContext& board, LONG timeout_seconds);
ULONG AcbxRemovePCB(AcbBoardContext& board, PcbCopy& pcb);
// The driver's own blocks (in the board context, `bytes` long), executed
// and collected in place.
ULONG acb_execute_own(AcbBoardContext& board, AcbOwnBlock& block, ULONG bytes, LONG timeout_seconds);
// The work of the board's DPC.
void acb_prm_process_interrupt(AcbBoardContext& board);
void acb_abort_pcbs(AcbBoardContext& board);
void acb_free_all_resources(AcbBoardContext& board);
// The first open's clean slate: answer pass counter, severe status and queue
// cleared under the global lock (a pass of the last close may still run).
void acb_clear_board_state(AcbBoardContext& board);

// The host command channel (host_channel.cpp).
ULONG acb_StartHostCommand(AcbBoardContext& board);
void acb_prm_hostCommand(AcbBoardContext& board, AcbOwnBlock& block);
void acb_EndHostCommand(AcbBoardContext& board);
// Forgets a board in the host channel's board address slots.
void acb_forget_board_addresses(const AcbBoardContext& board);

}  // namespace acb
