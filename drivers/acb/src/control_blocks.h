#pragma once
// The blocks the board OS and the driver talk through in board memory: the
// system control block (SCB), the options block, the host command block
// (HCB) and the host response block (HRB), with their marks and the
// conversion of their fields between board and host order.

#include "board_context.h"

namespace acb {

inline constexpr USHORT kScbMark = 0xAAAA;
inline constexpr USHORT kOptionsMark = 0xABAB;
inline constexpr USHORT kHcbMark = 0xABCD;
inline constexpr USHORT kHrbMark = 0xABCE;
inline constexpr ULONG kScbBytes = 48;
inline constexpr ULONG kOptionsBytes = 16;

// The SCB in host order.
struct AcbScb {
  USHORT mark, unused0, state, board;
  ULONG status;
  USHORT unused1[4];
  ULONG options, hcb, hrb, address3, unused2, address4, unused3;
};
static_assert(sizeof(AcbScb) == kScbBytes);

inline constexpr const char* kScbFormat = "4wd4w4pdpd";
inline constexpr const char* kOptionsFormat = "8w";
inline constexpr const char* kHcbCommonFormat = "2w8b4wd";
inline constexpr const char* kHrbCommonFormat = "2wd8b3d2w";

ULONG AcbInitializeBlock(AcbBoardContext& board);
ULONG AcbxGetSCB(AcbBoardContext& board, AcbScb* scb);
ULONG AcbxVerifySCB(AcbBoardContext& board);
ULONG AcbInvalidateSCB(AcbBoardContext& board);
ULONG AcbxGetOptions(AcbBoardContext& board, UCHAR* options);
ULONG AcbxPutOptions(AcbBoardContext& board, UCHAR* options);
ULONG AcbxVerifyHCB(AcbBoardContext& board);
ULONG AcbxVerifyHRB(AcbBoardContext& board);
ULONG AcbGetHCBCommon(AcbBoardContext& board, AcbHcbCommon* common);
ULONG AcbPutHCBCommon(AcbBoardContext& board, AcbHcbCommon* common);
ULONG AcbPutHCBSpecific(AcbBoardContext& board, const UCHAR* data, ULONG bytes);
ULONG AcbGetHRBCommon(AcbBoardContext& board, AcbHrbCommon* common);
ULONG AcbGetHRBSpecific(AcbBoardContext& board, UCHAR* data, ULONG bytes);
ULONG AcbAckResponse(AcbBoardContext& board);
ULONG AcbxPutSCBBoard(AcbBoardContext& board, ULONG value);
ULONG AcbxGetSCBState(AcbBoardContext& board, USHORT* state);
ULONG AcbxGetSCBStatus(AcbBoardContext& board, ULONG* status);
void AcbCloseBlock(AcbBoardContext& board);

}  // namespace acb
