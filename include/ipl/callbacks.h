#pragma once
// The two callbacks through which coded image data crosses between the image
// library and its callers (the decompressor's `lpfnDataSrc` and the
// compressor's `lpfnDataDst`). Both use the standard calling convention and
// return a status.

#include "win/types.h"
#include "zerr.h"

// Data source: fills at most `room` bytes at `buffer` and stores the number
// of bytes it filled in *delivered.
// Returns 0 when data was delivered; -83 "End of File encountered" or -19
// "End of image encountered" when no more data will come (bytes may still be
// delivered with that status); -20 "End of image tile or strip encountered"
// at the end of a tile or strip. Any other status stops decoding.
typedef ZERR(WINAPI* IPLDATASRCPROC)(LPBYTE buffer, DWORD room, DWORD* delivered, LPVOID context);

// Data destination: takes `bytes` coded bytes at `buffer`; the buffer is the
// library's and is reused once the callback returns. A nonzero status stops
// coding.
typedef ZERR(WINAPI* IPLDATADSTPROC)(LPBYTE buffer, DWORD bytes, LPVOID context);
