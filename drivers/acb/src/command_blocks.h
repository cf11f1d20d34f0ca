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

void AcbInitializeProto();
ULONG AcbxExecutePCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds);
ULONG AcbxUpdatePCB(AcbBoardContext& board, PcbCopy& pcb);
ULONG AcbxWaitOnPCB(AcbBoardContext& board, PcbCopy& pcb, LONG timeout_seconds);
ULONG AcbxWaitOnAnyPCB(AcbBoardContext& board, LONG timeout_seconds);
ULONG AcbxRemovePCB(AcbBoardContext& board, PcbCopy& pcb);
// The work of the board's DPC.
void acb_prm_process_interrupt(AcbBoardContext& board);
void acb_abort_pcbs(AcbBoardContext& board);
void acb_free_all_resources(AcbBoardContext& board);
// Ends the board's host command channel (at close).
void acb_EndHostCommand(AcbBoardContext& board);

}  // namespace acb
