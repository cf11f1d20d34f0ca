#pragma once
// A command block of the board OS that the library builds itself: class 346,
// the wait flag, parameters from byte 40, the answer directly after them;
// executing it waits at most 3 seconds for the answer.

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "acb/acbwin32.h"
#include "acb/device_interface.h"

namespace acbaccess {

class WaitingBlock {
 public:
  WaitingBlock(WORD command, WORD parameter_bytes) : parameter_bytes_(parameter_bytes) {
    AcbPcbHead head{};
    head.pcbClass = kClass;
    head.command = command;
    head.parameterBytes = parameter_bytes;
    head.flags = ACB_PCB_FLAG_WAIT;
    std::memcpy(bytes_, &head, sizeof head);
  }
  // A block whose parameters are the given dwords, in order.
  WaitingBlock(WORD command, std::initializer_list<DWORD> dwords)
      : WaitingBlock(command, static_cast<WORD>(dwords.size() * sizeof(DWORD))) {
    size_t offset = 0;
    for (DWORD d : dwords) put(offset, d), offset += sizeof d;
  }

  template <typename T>
  void put(size_t offset, T value) {
    std::memcpy(bytes_ + sizeof(AcbPcbHead) + offset, &value, sizeof value);
  }
  AcbStatus execute(DWORD board) { return AcbExecutePCB(board, bytes_, kTimeoutSeconds); }
  // The answer, directly after the parameters.
  const BYTE* answer() const { return bytes_ + sizeof(AcbPcbHead) + parameter_bytes_; }
  DWORD answer_dword() const {
    DWORD value;
    std::memcpy(&value, answer(), sizeof value);
    return value;
  }

 private:
  static constexpr WORD kClass = 346;
  static constexpr DWORD kTimeoutSeconds = 3;
  alignas(8) BYTE bytes_[sizeof(AcbPcbHead) + 2 * ACB_PCB_MAX_PARAMETERS] = {};
  WORD parameter_bytes_;
};

}  // namespace acbaccess
