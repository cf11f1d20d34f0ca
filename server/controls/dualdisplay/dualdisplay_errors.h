#pragma once
// The sides, and the errors the dual display raises (ZDualDisplay_Errors:
// the object-error base plus 812 to 818).

#include <string>

#include "win/ocx.h"

namespace zdualdisplay {

enum Side : LONG { kFront = 0, kBack = 1, kBoth = 2 };  // ZD_SIDESHOWING

enum Error : WORD {
  kNotConnected = 812,
  kInvalidFrontPicking = 813,
  kInvalidBackPicking = 814,
  kNotInDuplexMode = 815,
  kFileDoesNotExist = 816,
  kBadParameter = 817,
  kUnimplemented = 818,
};
inline constexpr SCODE kObjectErrorBase = 0x80040000;

// Raises one of the errors with its description.
[[noreturn]] inline void raise(Error error) {
  const char* text = "";
  switch (error) {
    case kNotConnected: text = "ZSCAN control not connected in ZDualDisplay"; break;
    case kInvalidFrontPicking: text = "Invalid front picking rectangle"; break;
    case kFileDoesNotExist: text = "The file specified does not exist"; break;
    case kBadParameter: text = "Bad parameter"; break;
    case kUnimplemented: text = "This functionality not implemented yet"; break;
    default: break;
  }
  COleControl::ThrowError(kObjectErrorBase | error, text);
}

}  // namespace zdualdisplay
