#pragma once
// Board memory and the PCI bridge: single and bulk accesses of big-endian
// board memory through the memory window, the DMA read path, the bridge's
// doorbells, interrupt and reset registers, the port reset, and the byte-order
// conversion of records.
//
// Board addresses reach the memory window at (address shr 2 and 0x3FFFFFF)
// times 4, reduced to the window's size as the bridge decodes it. Every
// routine acts only for a board whose PCI board flag is set.

#include "board_context.h"
#include "caller_memory.h"

namespace acb {

// Bridge registers, by offset in the register window.
inline constexpr ULONG kLocalBusRegion = 0x18;
inline constexpr ULONG kMailbox0 = 0x40;
inline constexpr ULONG kMailbox1 = 0x44;
inline constexpr ULONG kMailbox2 = 0x48;
inline constexpr ULONG kPciToLocalDoorbell = 0x60;
inline constexpr ULONG kLocalToPciDoorbell = 0x64;
inline constexpr ULONG kInterruptControl = 0x68;
inline constexpr ULONG kControl = 0x6C;
inline constexpr ULONG kInterruptEnableBits = 0x30300;
inline constexpr ULONG kFlushAddress = 0x40000004;

// Bulk reads from this many cells use the board's DMA.
inline constexpr ULONG kDmaThresholdCells = 512;
inline constexpr ULONG kDmaDescriptors = 256;
inline constexpr ULONG kDmaPolls = 50000;

ULONG AcbxReadWord(AcbBoardContext& board, ULONG address, USHORT* value);
void AcbxWriteWord(AcbBoardContext& board, USHORT value, ULONG address);
ULONG AcbxReadDword(AcbBoardContext& board, ULONG address, ULONG* value);
void AcbxWriteDword(AcbBoardContext& board, ULONG value, ULONG address);

// `words` 16-bit words, bytes as they lie (host byte k is board byte
// address + k). The read returns 0 or the cell read's status.
ULONG AcbxReadNWord(AcbBoardContext& board, ULONG address, const HostBuffer& host, ULONG words);
void AcbxWriteNWord(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG words);
// Whole cells; the read uses DMA from 512 cells on when the board offers it
// (the host buffer must then be locked caller memory); 0 or 0x4000101E.
ULONG AcbxRead309xPCINDword(AcbBoardContext& board, ULONG address, const HostBuffer& host, ULONG cells);
void AcbxWrite309xPCINDword(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG cells);

ULONG AcbIssueInterrupt(AcbBoardContext& board);
void AcbxIssue309xPCIDMAInterrupt(AcbBoardContext& board);
// Acknowledges the board's interrupt; true when the board had raised it.
bool AcbAckInterrupt(AcbBoardContext& board);
void Acb309PCIEnableGSP(AcbBoardContext& board);
void AcbxReset309xPCIBoard(AcbBoardContext& board);
void AcbxResetBoard(AcbBoardContext& board, ULONG mode);
void AcbxResetBoardByIoAddr(USHORT port_base, ULONG mode);

// Converts a record in place by a format such as "4wd4w4pdpd"; returns the
// position after the last converted item.
UCHAR* AcbxSwap(UCHAR* data, const char* format);

}  // namespace acb
