// The board's interrupt: acknowledged in the service routine, answered in
// the DPC.

#include "board_memory.h"
#include "command_blocks.h"
#include "driver.h"

namespace acb {

// Touches only the bridge's doorbell register; the DPC is queued whether the
// interrupt was the board's or another device's on the shared line.
BOOLEAN AcbInterruptServiceRoutine(PKINTERRUPT, PVOID context) {
  auto device = static_cast<PDEVICE_OBJECT>(context);
  AcbBoardContext& board = context_of(device);
  bool mine = AcbAckInterrupt(board);
  KeInsertQueueDpc(&board.dpc, nullptr, nullptr);
  return mine ? TRUE : FALSE;
}

void AcbDpcRoutine(PKDPC, PVOID context, PVOID, PVOID) {
  acb_prm_process_interrupt(context_of(static_cast<PDEVICE_OBJECT>(context)));
}

}  // namespace acb
