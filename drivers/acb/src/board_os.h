#pragma once
// The board OS and the boot PROM: the static PROM record read at start, and
// the operations behind the board OS control codes.

#include "board_context.h"

namespace acb {

inline constexpr ULONG kStaticPromAddress = 0x40000700;
inline constexpr ULONG kStaticPromMark = 0x1F2E3D4C;

// The static PROM record in host order.
struct AcbStaticProm {
  ULONG mark;
  ULONG unused0[4];
  USHORT board_kind;  // 0 TX3090, 1 TX3095
  USHORT unused1;
  ULONG unused2[10];
};
static_assert(sizeof(AcbStaticProm) == 64);

// 0 or 0x4000101F when the mark is wrong.
ULONG AcbReadStaticProm(AcbBoardContext& board, AcbStaticProm* record);

// The poll timer: stalls 10 microseconds, counts the call and returns the
// calls so far divided by 50,000 (the ticks since the caller's counter was 0).
ULONG AcbKlugeTimer(ULONG* counter);

ULONG AcbxResetACBOS(AcbBoardContext& board);
ULONG AcbdStartACBOS(AcbBoardContext& board);
ULONG AcbxInitACBOS(AcbBoardContext& board);
ULONG AcbxClearMemory(AcbBoardContext& board);
ULONG AcbxGetMemoryStats(AcbBoardContext& board, ULONG values[4]);
ULONG AcbxGetFreeMemoryStats(AcbBoardContext& board, ULONG values[4]);

}  // namespace acb
