// Reads, writes and checks of the SCB, options block, HCB and HRB.

#include "control_blocks.h"

#include <cstring>

#include "board_memory.h"

namespace acb {
namespace {

// A block of board memory into a host record, converted to host order.
void read_block(AcbBoardContext& board, ULONG address, void* record, ULONG bytes, const char* format) {
  // The board is read in 16-bit words, so the byte count is halved: the 48 bytes of the SCB are 24
  // words, the 16 of the options block 8.
  AcbxReadNWord(board, address, HostBuffer{static_cast<UCHAR*>(record), false}, bytes / 2);
  if (board.swap_blocks) AcbxSwap(static_cast<UCHAR*>(record), format);
}

// A host record into board memory, converted to board order on the way; the
// record is left in host order.
void write_block(AcbBoardContext& board, ULONG address, void* record, ULONG bytes, const char* format) {
  auto* data = static_cast<UCHAR*>(record);
  // The swap works in place, which is why the record is not const: it holds board order while the
  // words go out, and the second swap turns it back.
  if (board.swap_blocks) AcbxSwap(data, format);
  AcbxWriteNWord(board, data, address, bytes / 2);
  if (board.swap_blocks) AcbxSwap(data, format);
}

// Derives the addresses when they are not valid since the last close.
ULONG ensure_addresses(AcbBoardContext& board) {
  if (board.blocks_valid) return 0;
  // Set before the derivation, not after: AcbInitializeBlock calls AcbxGetSCB, AcbxGetOptions and
  // the HCB and HRB checks, and each of them comes back through here. With the flag still clear
  // they would recurse without end. A failure clears it again, so the next call derives anew.
  board.blocks_valid = 1;
  ULONG status = AcbInitializeBlock(board);
  if (status != 0) board.blocks_valid = 0;
  return status;
}

// Each block begins with its mark, so one word read tells whether the block is there without
// copying it.
USHORT mark_at(AcbBoardContext& board, ULONG address) {
  USHORT mark = 0;
  AcbxReadWord(board, address, &mark);
  return mark;
}

}  // namespace

ULONG AcbInitializeBlock(AcbBoardContext& board) {
  AcbScb scb{};
  // The SCB has to come first, since it holds the addresses of the options block, HCB and HRB. A
  // wrong mark ends the work before any address is taken from it.
  if (ULONG status = AcbxGetSCB(board, &scb)) return status;
  // Field offsets are counted in bytes and scaled to board address units. With 8 units per byte
  // the SCB state, at byte 4, lies 32 units past scb_address; with 1 unit it lies 4 past.
  const ULONG u = board.addressing.unitsPerByte;
  ControlBlockAddresses& a = board.blocks;
  a.options = scb.options;
  a.hcb = scb.hcb;
  a.hrb = scb.hrb;
  a.scb_state = board.scb_address + 4 * u;
  a.scb_board = board.scb_address + 6 * u;
  a.scb_status = board.scb_address + 8 * u;
  a.hcb_busy = a.hcb + 2 * u;
  // The specific part follows the common part, whose format 2w8b4wd adds up to 4 + 8 + 8 + 4 = 24
  // bytes. The HRB's 2wd8b3d2w gives 32 in the same way, so a change to either format moves these
  // offsets.
  a.hcb_specific = a.hcb + 24 * u;
  a.hrb_pending = a.hrb + 2 * u;
  a.hrb_specific = a.hrb + 32 * u;
  UCHAR options[kOptionsBytes];
  // The copy is dropped; the call is made for its check of the options mark.
  if (ULONG status = AcbxGetOptions(board, options)) return status;
  if (ULONG status = AcbxVerifyHCB(board)) return status;
  return AcbxVerifyHRB(board);
}

ULONG AcbxGetSCB(AcbBoardContext& board, AcbScb* scb) {
  if (ULONG status = ensure_addresses(board)) return status;
  read_block(board, board.scb_address, scb, kScbBytes, kScbFormat);
  // The mark is judged after the copy, so *scb has been filled even when the status is an error.
  return scb->mark == kScbMark ? 0 : ACB_STATUS_BAD_SCB_MARK;
}

ULONG AcbxVerifySCB(AcbBoardContext& board) {
  if (ULONG status = ensure_addresses(board)) return status;
  return mark_at(board, board.scb_address) == kScbMark ? 0 : ACB_STATUS_BAD_SCB_MARK;
}

// Clears the mark with the rest, so AcbxVerifySCB fails until a new mark is written. It uses only
// scb_address and leaves blocks_valid alone: derived addresses stay in use until AcbCloseBlock or
// AcbxPutSCBBoard.
ULONG AcbInvalidateSCB(AcbBoardContext& board) {
  UCHAR zeros[kScbBytes] = {};
  AcbxWriteNWord(board, zeros, board.scb_address, kScbBytes / 2);
  return 0;
}

ULONG AcbxGetOptions(AcbBoardContext& board, UCHAR* options) {
  if (ULONG status = ensure_addresses(board)) return status;
  read_block(board, board.blocks.options, options, kOptionsBytes, kOptionsFormat);
  USHORT mark;
  // Copied out because a byte buffer need not be aligned for a USHORT.
  std::memcpy(&mark, options, 2);
  return mark == kOptionsMark ? 0 : ACB_STATUS_BAD_OPTIONS_MARK;
}

ULONG AcbxPutOptions(AcbBoardContext& board, UCHAR* options) {
  if (ULONG status = ensure_addresses(board)) return status;
  // The bytes go out as given, mark included: options must begin with kOptionsMark in host order,
  // or later AcbxGetOptions calls fail.
  write_block(board, board.blocks.options, options, kOptionsBytes, kOptionsFormat);
  return 0;
}

ULONG AcbxVerifyHCB(AcbBoardContext& board) {
  if (ULONG status = ensure_addresses(board)) return status;
  return mark_at(board, board.blocks.hcb) == kHcbMark ? 0 : ACB_STATUS_BAD_HCB_MARK;
}

ULONG AcbxVerifyHRB(AcbBoardContext& board) {
  if (ULONG status = ensure_addresses(board)) return status;
  return mark_at(board, board.blocks.hrb) == kHrbMark ? 0 : ACB_STATUS_BAD_HRB_MARK;
}

ULONG AcbGetHCBCommon(AcbBoardContext& board, AcbHcbCommon* common) {
  if (ULONG status = ensure_addresses(board)) return status;
  read_block(board, board.blocks.hcb, common, sizeof *common, kHcbCommonFormat);
  return common->mark == kHcbMark ? 0 : ACB_STATUS_BAD_HCB_MARK;
}

ULONG AcbPutHCBCommon(AcbBoardContext& board, AcbHcbCommon* common) {
  if (ULONG status = ensure_addresses(board)) return status;
  write_block(board, board.blocks.hcb, common, sizeof *common, kHcbCommonFormat);
  // This word overlays bytes 2 and 3 of the common part just written, so busy ends as 1 whatever
  // the record held there, and it is set only after the rest of the common part.
  AcbxWriteWord(board, 1, board.blocks.hcb_busy);
  return 0;
}

ULONG AcbPutHCBSpecific(AcbBoardContext& board, const UCHAR* data, ULONG bytes) {
  if (ULONG status = ensure_addresses(board)) return status;
  // The board takes whole words, so 7 bytes are refused with nothing written. The data goes out
  // without a format swap; its layout is the caller's concern.
  if (bytes % 2 != 0) return ACB_STATUS_ODD_COUNT;
  AcbxWriteNWord(board, data, board.blocks.hcb_specific, bytes / 2);
  return 0;
}

ULONG AcbGetHRBCommon(AcbBoardContext& board, AcbHrbCommon* common) {
  if (ULONG status = ensure_addresses(board)) return status;
  read_block(board, board.blocks.hrb, common, sizeof *common, kHrbCommonFormat);
  return common->mark == kHrbMark ? 0 : ACB_STATUS_BAD_HRB_MARK;
}

ULONG AcbGetHRBSpecific(AcbBoardContext& board, UCHAR* data, ULONG bytes) {
  if (ULONG status = ensure_addresses(board)) return status;
  if (bytes % 2 != 0) return ACB_STATUS_ODD_COUNT;
  return AcbxReadNWord(board, board.blocks.hrb_specific, HostBuffer{data, false}, bytes / 2);
}

ULONG AcbAckResponse(AcbBoardContext& board) {
  if (ULONG status = ensure_addresses(board)) return status;
  // Pending is cleared before the interrupt, so the board already finds the response released when
  // the interrupt reaches it.
  AcbxWriteWord(board, 0, board.blocks.hrb_pending);
  AcbIssueInterrupt(board);
  return 0;
}

ULONG AcbxPutSCBBoard(AcbBoardContext& board, ULONG value) {
  // Dropping the flag forces a fresh derivation with all four marks checked; if that fails,
  // nothing is written. Only the low 16 bits of value are stored.
  board.blocks_valid = 0;
  if (ULONG status = ensure_addresses(board)) return status;
  AcbxWriteWord(board, static_cast<USHORT>(value), board.blocks.scb_board);
  return 0;
}

ULONG AcbxGetSCBState(AcbBoardContext& board, USHORT* state) {
  if (ULONG status = ensure_addresses(board)) return status;
  return AcbxReadWord(board, board.blocks.scb_state, state);
}

ULONG AcbxGetSCBStatus(AcbBoardContext& board, ULONG* status_value) {
  if (ULONG status = ensure_addresses(board)) return status;
  return AcbxReadDword(board, board.blocks.scb_status, status_value);
}

// Only the flag falls; the old addresses stay in board.blocks until the next call through
// ensure_addresses replaces them.
void AcbCloseBlock(AcbBoardContext& board) { board.blocks_valid = 0; }

}  // namespace acb
