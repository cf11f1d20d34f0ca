// Command blocks. No board OS takes blocks from this driver yet: execute
// checks what it checks before handing a block over and then reports that
// the service is missing, so no block is ever outstanding, and the
// operations on outstanding blocks answer as for a block the driver does
// not hold.

#include "command_blocks.h"

#include "control_blocks.h"

namespace acb {

void AcbInitializeProto() {}

ULONG AcbxExecutePCB(AcbBoardContext& board, PcbCopy& pcb, LONG) {
  if (board.severe_status != 0) return board.severe_status;
  USHORT state = 0;
  if (ULONG status = AcbxGetSCBState(board, &state)) return status;
  if (state != 2) return ACB_STATUS_OS_NOT_RUNNING;
  pcb.head.flags = static_cast<USHORT>(board.interrupt_flag ? pcb.head.flags | ACB_PCB_FLAG_INTERRUPT
                                                            : pcb.head.flags & ~ACB_PCB_FLAG_INTERRUPT);
  return ACB_STATUS_NO_SERVICE;
}

ULONG AcbxUpdatePCB(AcbBoardContext& board, PcbCopy& pcb) {
  if (pcb.head.done) return 0;
  if ((pcb.head.flags & ACB_PCB_FLAG_INTERRUPT) == 0) {
    ULONG scb_status = 0;
    if (ULONG status = AcbxGetSCBStatus(board, &scb_status)) return status;
    if (scb_status != 0) return scb_status;
  }
  return ACB_STATUS_BAD_CALLER_MEMORY;  // the block names no holder of the driver
}

ULONG AcbxWaitOnPCB(AcbBoardContext&, PcbCopy&, LONG) { return ACB_STATUS_BAD_CALLER_MEMORY; }

ULONG AcbxWaitOnAnyPCB(AcbBoardContext&, LONG) { return ACB_STATUS_NO_OUTSTANDING_BLOCK; }

ULONG AcbxRemovePCB(AcbBoardContext&, PcbCopy&) { return 0; }

void acb_prm_process_interrupt(AcbBoardContext&) {}

void acb_abort_pcbs(AcbBoardContext&) {}

void acb_free_all_resources(AcbBoardContext& board) {
  board.answer_passes = 0;
  board.pending = nullptr;
  board.severe_status = 0;
  board.channel_state = 0;
}

void acb_EndHostCommand(AcbBoardContext& board) {
  if (board.channel_state == 1) board.channel_state = 0;
}

}  // namespace acb
