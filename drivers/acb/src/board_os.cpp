// The static PROM record. The board OS control through the PROM's mailbox
// is not served by this driver: those operations report it and change
// nothing on the board.

#include "board_os.h"

#include "board_memory.h"

namespace acb {

ULONG AcbReadStaticProm(AcbBoardContext& board, AcbStaticProm* record) {
  AcbxRead309xPCINDword(board, kStaticPromAddress, HostBuffer{reinterpret_cast<UCHAR*>(record), false},
                        sizeof *record / 4);
  AcbxSwap(reinterpret_cast<UCHAR*>(record), "5dww10d");
  return record->mark == kStaticPromMark ? 0 : ACB_STATUS_BAD_STATIC_PROM;
}

ULONG AcbxResetACBOS(AcbBoardContext&) { return ACB_STATUS_NO_SERVICE; }
ULONG AcbdStartACBOS(AcbBoardContext&) { return ACB_STATUS_NO_SERVICE; }
ULONG AcbxInitACBOS(AcbBoardContext&) { return ACB_STATUS_NO_SERVICE; }
ULONG AcbxClearMemory(AcbBoardContext&) { return ACB_STATUS_NO_SERVICE; }

ULONG AcbxGetMemoryStats(AcbBoardContext&, ULONG values[4]) {
  for (int i = 0; i < 4; ++i) values[i] = 0;
  return ACB_STATUS_NO_SERVICE;
}

ULONG AcbxGetFreeMemoryStats(AcbBoardContext&, ULONG values[4]) {
  for (int i = 0; i < 4; ++i) values[i] = 0;
  return ACB_STATUS_NO_SERVICE;
}

}  // namespace acb
