#pragma once
// The loads of AcbWin32.Dll: object files linked into board memory (the
// board OS, primitives, applications), plain data files, logic bit files and
// fonts, a memory file read back to the host, and the messages of the last
// load.

#include "acb/acbwin32.h"

extern "C" {

// Links an object file at a board address. Messages go to the loader text
// when `messages` is 0, else to the standard output.
AcbStatus WINAPI AcbLinkLoad(LPCSTR file, DWORD address, DWORD messages, DWORD board);
// Copies the loader text (at most 600 bytes, always terminated; nothing for
// size 0).
AcbStatus WINAPI AcbCopyDisplayBuf(LPSTR buffer, DWORD size);

// For the loads below a non-zero `messages` keeps the messages in the loader
// text and 0 writes them to the standard output.

// Resets the board OS and links its file at the start of free memory; the
// OS is loaded, not started.
AcbStatus WINAPI AcbLoadACBOS(DWORD board, LPCSTR file, DWORD messages);
// Links an object into memory allocated for it and announces it under `id`
// with the two 16-bit values.
AcbStatus WINAPI AcbLoadPrimitive(DWORD board, LPCSTR file, DWORD id, DWORD first, DWORD second, DWORD messages);
AcbStatus WINAPI AcbLoadApplication(DWORD board, LPCSTR file, DWORD id, DWORD messages);
// Copies a host file into memory allocated for it and announces it.
AcbStatus WINAPI AcbLoadFile(DWORD board, LPCSTR file, DWORD id, DWORD messages);
AcbStatus WINAPI AcbLoadLCA(DWORD board, LPCSTR file, DWORD id, DWORD messages);
// Writes the board's memory file `id` to a host file, word by word in host
// order.
AcbStatus WINAPI AcbUnloadFile(DWORD board, LPCSTR file, DWORD id);
// Loads a font file (60-byte header with magic 0xABCD and the image's
// length) and announces it.
AcbStatus WINAPI AcbLoadFont(DWORD board, LPCSTR file, DWORD id, DWORD messages);

}  // extern "C"
