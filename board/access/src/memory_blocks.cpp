// Board memory through command blocks of the board OS: each block waits for
// its answer, at most 3 seconds.

#include "backends/backend.h"
#include "waiting_block.h"
#include "win/export.h"

using namespace acbaccess;

namespace {

constexpr WORD kAllocate = 1;
constexpr WORD kRelease = 2;
constexpr WORD kDeleteFile = 9;

}  // namespace

ZEXPORT AcbStatus WINAPI AcbAllocMem(DWORD board, DWORD* address, DWORD bytes) {
  if (address == nullptr) return kBadParameter;
  WaitingBlock block(kAllocate, {bytes});
  if (AcbStatus status = block.execute(board)) return status;
  *address = block.answer_dword();
  return *address != 0 ? 0 : kOutOfBoardMemory;
}

ZEXPORT AcbStatus WINAPI AcbReleaseMem(DWORD board, DWORD address) {
  return WaitingBlock(kRelease, {address}).execute(board);
}

ZEXPORT AcbStatus WINAPI AcbDeleteFile(DWORD board, DWORD fileId) {
  return WaitingBlock(kDeleteFile, {fileId, 1, 0}).execute(board);
}
