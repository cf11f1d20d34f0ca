#pragma once
// The custom command's codec: bytes as upper-case hexadecimal text and back.

#include "windows.h"
#include "zerr.h"

namespace zscan {

// Each byte as two upper-case digits, then a NUL. -32504 when the text
// cannot hold them, -32502 for a null buffer.
ZERR BytesToHexText(const BYTE* bytes, DWORD count, char* text, DWORD capacity);

// Pairs of digits (either case) from the text's start into bytes, a last
// single digit read alone; a pair that does not start with a digit gives
// 0. Stops at the text's end or when `capacity` bytes are full; the rest
// of the buffer becomes 0. -32502 for a null text or buffer.
ZERR HexTextToBytes(const char* text, BYTE* bytes, DWORD capacity);

}  // namespace zscan
