// Board memory through command blocks of the board OS: each block waits for
// its answer, at most 3 seconds.

#include <cstring>
#include <initializer_list>

#include "backend.h"
#include "win/export.h"

using namespace acbaccess;

namespace {

constexpr WORD kClass = 346;
constexpr DWORD kTimeoutSeconds = 3;
constexpr WORD kAllocate = 1;
constexpr WORD kRelease = 2;
constexpr WORD kDeleteFile = 9;

// A waiting block with room for the largest parameters and answer.
struct Block {
  alignas(8) BYTE bytes[sizeof(AcbPcbHead) + 2 * ACB_PCB_MAX_PARAMETERS] = {};

  Block(WORD command, std::initializer_list<DWORD> parameters) {
    AcbPcbHead head{};
    head.pcbClass = kClass;
    head.command = command;
    head.parameterBytes = static_cast<WORD>(parameters.size() * sizeof(DWORD));
    head.flags = ACB_PCB_FLAG_WAIT;
    std::memcpy(bytes, &head, sizeof head);
    BYTE* at = bytes + sizeof head;
    for (DWORD p : parameters) {
      std::memcpy(at, &p, sizeof p);
      at += sizeof p;
    }
  }
  AcbStatus execute(DWORD board) { return AcbExecutePCB(board, bytes, kTimeoutSeconds); }
  // The answer's first dword, directly after the parameters.
  DWORD answer_dword() const {
    WORD parameter_bytes;
    std::memcpy(&parameter_bytes, bytes + offsetof(AcbPcbHead, parameterBytes), sizeof parameter_bytes);
    DWORD value;
    std::memcpy(&value, bytes + sizeof(AcbPcbHead) + parameter_bytes, sizeof value);
    return value;
  }
};

}  // namespace

ZEXPORT AcbStatus WINAPI AcbAllocMem(DWORD board, DWORD* address, DWORD bytes) {
  if (address == nullptr) return kBadParameter;
  Block block(kAllocate, {bytes});
  if (AcbStatus status = block.execute(board)) return status;
  *address = block.answer_dword();
  return *address != 0 ? 0 : kOutOfBoardMemory;
}

ZEXPORT AcbStatus WINAPI AcbReleaseMem(DWORD board, DWORD address) {
  return Block(kRelease, {address}).execute(board);
}

ZEXPORT AcbStatus WINAPI AcbDeleteFile(DWORD board, DWORD fileId) {
  return Block(kDeleteFile, {fileId, 1, 0}).execute(board);
}
