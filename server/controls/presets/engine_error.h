#pragma once
// The errors the presets engine and control raise, by the numbers a form
// program sees: object errors as the object-error base plus n (negative),
// run-time errors (51, 6, 13, 91 ...) and the errors other controls raised
// by their own numbers.

#include <string>

#include "windows.h"

namespace zsettings {

constexpr LONG kObjectErrorBase = static_cast<LONG>(0x80040000u);

// ZSettings_Errors.
enum SettingsError : LONG {
  Z_ERROR_DIRECTORYDOESNTEXIST = kObjectErrorBase + 514,
  Z_ERROR_DIRECTORYISREADONLY = kObjectErrorBase + 515,
  ZS_ERROR_ZSCANCONTROLNOTCONNECTED = kObjectErrorBase + 712,
  ZS_ERROR_ZFORMCONTROLNOTCONNECTED = kObjectErrorBase + 713,
  ZS_ERROR_ZIMGPCONTROLNOTCONNECTED = kObjectErrorBase + 714,
  ZS_ERROR_INVALIDINIFILE = kObjectErrorBase + 715,
  ZS_ERROR_LOADGROUP = kObjectErrorBase + 716,
  ZS_ERROR_GROUPSELECT = kObjectErrorBase + 717,
  ZS_ERROR_INIFILEISREADONLY = kObjectErrorBase + 718,
  ZS_ERROR_READINIERROR = kObjectErrorBase + 719,
  ZS_ERROR_WRITEINIERROR = kObjectErrorBase + 720,
};

// Run-time errors the engine raises itself.
constexpr LONG kErrorInvalidCall = 5;
constexpr LONG kErrorOverflow = 6;
constexpr LONG kErrorTypeMismatch = 13;
constexpr LONG kErrorRelayIni = 51;
constexpr LONG kErrorObjectNotSet = 91;
constexpr LONG kErrorCorruptCollection = 20043;

struct EngineError {
  LONG number;
  std::string description;
};

// The text of the "Error # " boxes: the number, a line break, the description.
inline std::string error_box_text(LONG number, const std::string& description) {
  std::string text("Error # ");
  text.append(std::to_string(number));
  text.append("\r\n");
  text.append(description);
  return text;
}

[[noreturn]] inline void raise(LONG number, std::string description) {
  throw EngineError{number, std::move(description)};
}

// The number a form program sees for an automation error's scode: the
// error id of a control's run-time error (0x800A0000 | id), else the scode.
inline LONG number_of_scode(SCODE sc) {
  return (static_cast<DWORD>(sc) & 0xFFFF0000u) == 0x800A0000u ? static_cast<LONG>(sc & 0xFFFF) : static_cast<LONG>(sc);
}
// And back: the scode a number is raised with.
inline SCODE scode_of_number(LONG number) {
  return number < 0 ? static_cast<SCODE>(number) : static_cast<SCODE>(0x800A0000u | (static_cast<DWORD>(number) & 0xFFFF));
}

}  // namespace zsettings
