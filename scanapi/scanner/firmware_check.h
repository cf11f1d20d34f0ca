#pragma once
// The check of the scanner firmware a board runs against the scanner
// database: the make and model codes of the scanner status answer (board
// command 157) against the loader codes of a make and model token.

#include "win/types.h"
#include "zerr.h"

namespace zrq::scanner {

inline constexpr ZERR kWrongMake = -236;   // "incorrect scanner make firmware on the board"
inline constexpr ZERR kWrongModel = -237;  // "incorrect scanner model firmware on the board"

// `answer` is the 96-byte status answer: the make code at byte 0, the model
// code at byte 14. A make that differs passes only for a model of type 11
// whose board reports make 0 or 11 (-236 else); the model must be the loader
// model, or one above it for loader make 1 (-237 else). Lookup failures of
// the database are returned.
ZERR check_firmware(HANDLE tilda, const char* makeToken, const char* modelToken, const BYTE* answer);

}  // namespace zrq::scanner
