#pragma once
// A board OS command the loader sends: class 346, the wait flag, its
// parameters, a timeout (2 seconds unless a command needs longer). The
// answer lies directly after the parameters.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "acb/acbwin32.h"
#include "acb/device_interface.h"

namespace acbloader {

inline constexpr DWORD kCommandSeconds = 2;
inline constexpr DWORD kOpenSeconds = 40;

class BoardCommand {
 public:
  BoardCommand(WORD code, WORD parameter_bytes, DWORD seconds = kCommandSeconds)
      : parameter_bytes_(parameter_bytes), seconds_(seconds) {
    AcbPcbHead head{};
    head.pcbClass = kClass;
    head.command = code;
    head.parameterBytes = parameter_bytes;
    head.flags = ACB_PCB_FLAG_WAIT;
    std::memcpy(bytes_, &head, sizeof head);
  }
  template <typename T>
  BoardCommand& put(size_t offset, T value) {
    std::memcpy(bytes_ + sizeof(AcbPcbHead) + offset, &value, sizeof value);
    return *this;
  }
  BoardCommand& put_text(size_t offset, std::string_view text, size_t most) {
    std::memcpy(bytes_ + sizeof(AcbPcbHead) + offset, text.data(), std::min(text.size(), most));
    return *this;
  }
  // The call's failure, else the status of the board's answer.
  AcbStatus execute(DWORD board) {
    if (AcbStatus status = AcbExecutePCB(board, bytes_, seconds_)) return status;
    AcbStatus answer = 0;
    std::memcpy(&answer, bytes_ + offsetof(AcbPcbHead, answerStatus), sizeof answer);
    return answer;
  }
  template <typename T>
  T answer(size_t offset) const {
    T value{};
    std::memcpy(&value, answer_bytes() + offset, sizeof value);
    return value;
  }
  // Text of the answer at an offset, up to its zero or `most` characters.
  std::string answer_text(size_t offset, size_t most) const {
    const char* at = reinterpret_cast<const char*>(answer_bytes() + offset);
    return std::string(at, strnlen(at, most));
  }

 private:
  static constexpr WORD kClass = 346;
  const BYTE* answer_bytes() const { return bytes_ + sizeof(AcbPcbHead) + parameter_bytes_; }
  alignas(8) BYTE bytes_[sizeof(AcbPcbHead) + 2 * ACB_PCB_MAX_PARAMETERS] = {};
  WORD parameter_bytes_;
  DWORD seconds_;
};

// A command whose parameters are dwords, in order.
inline AcbStatus send(DWORD board, WORD code, std::initializer_list<DWORD> values, DWORD seconds = kCommandSeconds) {
  BoardCommand command(code, static_cast<WORD>(values.size() * sizeof(DWORD)), seconds);
  size_t at = 0;
  for (DWORD value : values) command.put(at, value), at += sizeof value;
  return command.execute(board);
}

}  // namespace acbloader
