#pragma once
// AcbWin32.Dll, the board access library: board open and close by engine
// name, command blocks, board memory and byte order. Every entry is exported
// under its plain name; the platform loader maps the decorated standard-call
// name ("_AcbSwap@8") to it.

#include "win/types.h"

typedef DWORD AcbStatus;

extern "C" {

// Converts a record in place between host and board byte order by a format
// of items "<count><letter>": b/c pass over bytes, w/s swap 16-bit words,
// d/l/p reverse 32-bit values; a count of 0, any other letter or the end of
// the text ends the conversion. Returns the position after the last item.
BYTE* WINAPI AcbSwap(BYTE* record, LPCSTR format);

}  // extern "C"

extern "C" {

// The host command log: type 0 start (file name or null for "acb.log", size
// in bytes, level), 1 stop, 2 pause, 3 resume; starts and stops are counted.
AcbStatus WINAPI AcbHostLog(DWORD type, DWORD level, LPCSTR file, DWORD size, DWORD unused);

}  // extern "C"
