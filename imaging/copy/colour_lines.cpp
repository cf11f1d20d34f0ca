// Sample-order routines of 3-sample lines.

#include <cstring>

#include "ipl/copy.h"

// Swaps the outer samples of each pixel, so 10 20 30 becomes 30 20 10. The first sample is saved
// before any write, because stream_lines passes one buffer as both source and destination.
ZEXPORT ZERR WINAPI IPLColorLineToRGB(LPCVOID source, LPVOID destination, DWORD pixels) {
  const auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(destination);
  for (DWORD i = 0; i < pixels; ++i, s += 3, d += 3) {
    const BYTE first = s[0];
    d[1] = s[1];
    d[0] = s[2];
    d[2] = first;
  }
  return ZERR_OK;
}

// The planes lie n bytes apart without padding: six bytes 0 1 2 3 4 5 become 0 2 4 1 3 5.
ZEXPORT ZERR WINAPI IPLPlanarToInterleaved(LPCVOID source, LPVOID destination, DWORD byteCount) {
  const auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(destination);
  const DWORD n = byteCount / 3;
  for (DWORD i = 0; i < n; ++i) {
    d[3 * i] = s[i];
    d[3 * i + 1] = s[n + i];
    d[3 * i + 2] = s[2 * n + i];
  }
  return ZERR_OK;
}

// Needs separate buffers, since in place the write to d[n] could destroy samples not yet read.
ZEXPORT ZERR WINAPI IPLInterleavedToPlanar(LPCVOID source, LPVOID destination, DWORD byteCount) {
  const auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(destination);
  const DWORD n = byteCount / 3;
  for (DWORD i = 0; i < n; ++i) {
    d[i] = s[3 * i];
    d[n + i] = s[3 * i + 1];
    d[2 * n + i] = s[3 * i + 2];
  }
  return ZERR_OK;
}
