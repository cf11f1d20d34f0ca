// Opening and closing a board's device.

#include "command_blocks.h"
#include "control_blocks.h"
#include "driver.h"

namespace acb {
namespace {

void AcbOpenHardware(AcbBoardContext& board) {
  board.open_flag = 1;
  board.io_base_copy = static_cast<USHORT>(board.board.ioBase);
}

void AcbOpenGSP(AcbBoardContext& board) {
  AcbOpenHardware(board);
  if (board.open_count == 0) acb_clear_board_state(board);
  board.open_count = 1;
  board.interrupt_flag = static_cast<USHORT>(board.board.irq);
}

void AcbCloseHardware(AcbBoardContext& board) { board.open_flag = 0; }

void AcbCloseGSP(AcbBoardContext& board) {
  board.open_count = 0;
  acb_EndHostCommand(board);
  acb_abort_pcbs(board);
  AcbCloseBlock(board);
  AcbCloseHardware(board);
}

}  // namespace

NTSTATUS AcbCreateDevice(PDEVICE_OBJECT device, PIRP irp) {
  AcbBoardContext& board = context_of(device);
  if (board.board.boardType == 0) return complete_request(irp, STATUS_DEVICE_DOES_NOT_EXIST);
  if (!board.open_flag) AcbOpenGSP(board);
  ++board.open_handles;
  return complete_request(irp, STATUS_SUCCESS);
}

// Only the board's last handle tears its command state down: the other
// handles keep their outstanding blocks and the host command channel.
NTSTATUS AcbCloseDevice(PDEVICE_OBJECT device, PIRP irp) {
  AcbBoardContext& board = context_of(device);
  if (--board.open_handles <= 0) {
    board.open_handles = 0;
    AcbCloseGSP(board);
  }
  return complete_request(irp, STATUS_SUCCESS);
}

}  // namespace acb
