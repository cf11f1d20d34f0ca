#pragma once
// Numbers of the session: settings are 32-bit, or 16-bit words that answer
// only a 2-byte read; either comes back widened.

#include "frame/frame.h"

namespace zvdlg {

ZERR read_number(HANDLE handle, DWORD id, DWORD* value);
ZERR read_capability(HANDLE handle, DWORD id, DWORD* value);
// Any selector of ZRQ_Get (-3 lower limit, -4 upper limit ...).
ZERR read_selector(HANDLE handle, DWORD id, LONG selector, DWORD* value);
// Writes a number in the setting's own width: 32 bits, or 16 when the
// setting answers only a 2-byte write.
ZERR write_number(HANDLE handle, DWORD id, DWORD value);
// A text setting into size bytes; a text longer than the buffer is cut
// (not a failure).
ZERR read_text(HANDLE handle, DWORD id, LPSTR buffer, DWORD size);

}  // namespace zvdlg
