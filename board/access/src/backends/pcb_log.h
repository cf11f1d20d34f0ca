#pragma once
// What the two back ends keep alike around command blocks: the host command
// log's writer, hooked once and told of each block, and the two fields of a
// block's head read before and after the board answers it.

#include <cstddef>
#include <cstring>

#include "acb/device_interface.h"
#include "backend.h"

namespace acbaccess {

// The writer a back end was hooked to (operation 0); each back end has its
// own, so hooking one leaves the other's as it was.
class PcbLog {
 public:
  AcbStatus hook(LogWriter writer) {
    writer_ = writer;
    return 0;
  }
  void write(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status) const {
    if (writer_ != nullptr) writer_(type, board, pcb, status);
  }

 private:
  LogWriter writer_ = nullptr;
};

// The block's done word: non-zero once the board has answered it.
inline WORD done_word(const BYTE* pcb) {
  WORD done;
  std::memcpy(&done, pcb + offsetof(AcbPcbHead, done), sizeof done);
  return done;
}

// The status the board wrote into the block's answer.
inline DWORD answer_status(const BYTE* pcb) {
  DWORD status;
  std::memcpy(&status, pcb + offsetof(AcbPcbHead, answerStatus), sizeof status);
  return status;
}

}  // namespace acbaccess
