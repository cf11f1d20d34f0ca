#pragma once
// Byte runs and rectangles between host memory and board memory, with the
// byte transformations of the transfer modes.

#include "board_context.h"

namespace acb {

// Reads `count` bytes at a board address into the caller's buffer; large
// reads into a buffer that can be locked go by DMA straight into it. 0, or
// 0x40001001 when the caller's buffer refused, or the word reader's status
// (0x4000101E: the board's DMA did not finish); bytes moved stay moved.
ULONG AcbxQReadNByte(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG count, ULONG mode);
// Writes `count` bytes of the caller's buffer at a board address; 0 or
// 0x40001001.
ULONG AcbxQWriteNByte(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG count, ULONG mode);
// Rectangles: the first pitch belongs to the side read from, the second to
// the side written to. 0x40001001 for a board address that is not a
// multiple of 8; otherwise the status of the last row moved.
ULONG AcbxReadImage(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG bytes_per_row, ULONG rows,
                    ULONG board_pitch, ULONG host_pitch, ULONG mode);
ULONG AcbxWriteImage(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG bytes_per_row, ULONG rows,
                     ULONG host_pitch, ULONG board_pitch, ULONG mode);

// The mode a transfer works with: bit 3 toggles bit 1 on the PCI board, then
// only bits 0 to 2 count.
ULONG effective_mode(const AcbBoardContext& board, ULONG mode);
// One byte through a mode (its table when it has one, else the complement
// when bit 0 is set).
UCHAR AcbChangeByte(UCHAR byte, ULONG mode);

}  // namespace acb
