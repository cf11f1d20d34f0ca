#pragma once
// The server's errors as its handlers see them: a number and a text, raised
// by the server's own procedures (VbError) or by a hosted control (its
// automation error, whose number is the low word of 0x800A0000 | id, or the
// whole HRESULT of an object error such as the presets control's 719).

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace relay {

struct VbError : std::runtime_error {
  VbError(long number, std::string description)
      : std::runtime_error(description), Number(number), Description(std::move(description)) {}
  long Number;
  std::string Description;
};

// Raises error `number` with `description`.
[[noreturn]] void Raise(long number, const std::string& description);

// The error of the exception being handled (call inside a catch block).
VbError CurrentError();

// Runs the steps in turn as a handler that goes on after an error does: a
// failing step calls `failed` with its error, which answers whether the next
// step runs. False when a failure ended the run.
bool RunSteps(std::initializer_list<std::function<void()>> steps, const std::function<bool(const VbError&)>& failed);

// Runtime error numbers and the toolkit's ids the server raises.
inline constexpr long kErrInvalidCall = 5;
inline constexpr long kErrPermissionDenied = 70;
inline constexpr long kErrObjectNotSet = 91;
inline constexpr long kErrPathFileAccess = 75;
inline constexpr long kErrBadParameter = 20023;     // ZGERRBADPARAMETER
inline constexpr long kErrCorrupted = 20043;        // ZGERRCORRUPTED
inline constexpr long kErrReserveFail = 20197;      // ZGERRRESERVEFAIL
inline constexpr long kObjectErrorBase = -2147221504;  // vbObjectError
inline constexpr long kZsReadIniError = kObjectErrorBase + 719;
inline constexpr long kZsWriteIniError = kObjectErrorBase + 720;
inline constexpr long kZddFileDoesNotExist = kObjectErrorBase + 816;  // the dual display's missing file

}  // namespace relay
