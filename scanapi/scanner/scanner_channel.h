#pragma once
// The scanner command channel: vendor commands that the board forwards to
// its scanner unchanged (board command 152), framed by the scanner type.

#include "session/session.h"
#include "win/types.h"
#include "zerr.h"

namespace zrq::scanner {

inline constexpr ZERR kCommandTooLong = -32397;
inline constexpr ZERR kAnswerTooLong = -32396;
inline constexpr ZERR kUnknownScannerType = -32511;
inline constexpr ZERR kChainOverflow = -43;
inline constexpr DWORD kCommandRoom = 80;

// Channel flags: frame the command by the scanner type; take the answer back.
inline constexpr DWORD kFrame = 0x01;
inline constexpr DWORD kTakeAnswer = 0x10;

// Sends one command through the master board; the scanner must be open.
ZERR command(ZVSession& session, const BYTE* bytes, DWORD length, BYTE* answer, DWORD answerRoom, DWORD flags,
             DWORD device, DWORD* answerLength);

// The bytes of a chain of length-prefixed records up to its 0 record; -43
// when no 0 record ends it within size bytes.
ZERR chain_length(const BYTE* chain, DWORD size, DWORD* count);

// Writes the make-specific option commands of a block scanner: the Fujitsu
// image-processing pages or the Ricoh text commands, as the session's
// switches say.
ZERR apply_options(ZVSession& session);

}  // namespace zrq::scanner
