#pragma once
// CRelayError: a refusal carried from any handler of the source to DS_Entry,
// which answers its return code and keeps its condition code for DAT_STATUS.
// Thrown by value; DS_Entry is the only place that catches it.

#include <cstdint>
#include <string>

#include "twain/protocol.h"

class CRelayError {
 public:
  CRelayError(TW_UINT16 return_code, TW_UINT16 condition_code, std::string source, int32_t line)
      : condition_code(condition_code), return_code(return_code), source(std::move(source)), line(line) {}
  virtual ~CRelayError() = default;

  TW_UINT16 condition_code;
  TW_UINT16 return_code;
  std::string source;  // the file-level name of the code that refused
  int32_t line;
};

namespace zivrads {

// Names of the sources that raise refusals.
inline constexpr const char* kEntrySource = "twxentry";    // the entry and its dispatcher
inline constexpr const char* kControlSource = "twxcntrl";  // DG_CONTROL handlers
inline constexpr const char* kImageSource = "twximage";    // DG_IMAGE handlers

// Refuses the triplet with TWRC_FAILURE and the condition code.
[[noreturn]] inline void refuse(TW_UINT16 condition_code, const char* source, int32_t line) {
  throw CRelayError(TWRC_FAILURE, condition_code, source, line);
}

}  // namespace zivrads
